// The list box's line store, tuned for long sorted lists: the order of the
// lines in blocks (a sorted insert moves one block, not half the list), each
// entry carrying the first keys of its collation, and a pool of lines that a
// refill after LB_RESETCONTENT reuses. Only listbox.cpp uses it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "user/controls/collation.h"

namespace w16::controls::listbox {

struct Item {
    std::string text;
    DWORD data = 0;
};

// The order of the lines: 64-bit entries (Lines says what they hold) in
// blocks of at most 2 * kBlock, so that a sorted insert into a long list
// moves one block's entries, not half the list's. starts_ holds each
// block's first position.
class Order {
public:
    size_t size() const { return size_; }
    uint64_t operator[](size_t at) const {
        const size_t b = BlockOf(at);
        return blocks_[b][at - starts_[b]];
    }

    // The first position whose entry `after` says lies after the key.
    template <class After>
    size_t UpperBound(After after) const {
        if (size_ == 0) return 0;  // an emptied list may keep one empty block
        const auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                                [&](const std::vector<uint64_t>& b) { return !after(b.back()); });
        if (block == blocks_.end()) return size_;
        const size_t b = static_cast<size_t>(block - blocks_.begin());
        return starts_[b] + FirstAfter(*block, after);
    }

    // Throws std::bad_alloc with the order as it was.
    void insert(size_t at, uint64_t entry) {
        if (blocks_.empty()) {
            blocks_.reserve(1);
            starts_.reserve(1);
            blocks_.emplace_back();
            starts_.push_back(0);
        }
        const size_t b = at == size_ ? blocks_.size() - 1 : BlockOf(at);
        std::vector<uint64_t>& block = blocks_[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(at - starts_[b]), entry);
        ++size_;
        for (size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
        if (block.size() >= 2 * kBlock) Split(b);
    }
    void erase(size_t at) {
        const size_t b = BlockOf(at);
        blocks_[b].erase(blocks_[b].begin() + static_cast<std::ptrdiff_t>(at - starts_[b]));
        --size_;
        for (size_t k = b + 1; k < starts_.size(); ++k) --starts_[k];
        if (blocks_[b].empty() && blocks_.size() > 1) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
    void clear() {
        blocks_.clear();
        starts_.clear();
        size_ = 0;
    }

private:
    static constexpr size_t kBlock = 64;

    // The first entry of a (non-empty) block that `after` says lies after
    // the key, by halving without a branch on the answers: in a sorted
    // insert of lines in no order they are a coin toss, and a mispredicted
    // branch costs more than the comparison.
    template <class After>
    static size_t FirstAfter(const std::vector<uint64_t>& block, After after) {
        const uint64_t* base = block.data();
        size_t n = block.size();
        while (n > 1) {
            const size_t half = n / 2;
            base += after(base[half - 1]) ? 0 : half;
            n -= half;
        }
        return static_cast<size_t>(base - block.data()) + (after(*base) ? 0 : 1);
    }

    size_t BlockOf(size_t at) const {
        return static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    }
    // Halves a full block; without the memory for it the block just stays long.
    void Split(size_t b) noexcept {
        try {
            blocks_.reserve(blocks_.size() + 1);
            starts_.reserve(starts_.size() + 1);
            std::vector<uint64_t> upper(blocks_[b].begin() + kBlock, blocks_[b].end());
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
            blocks_[b].resize(kBlock);
            starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, starts_[b] + kBlock);
        } catch (const std::bad_alloc&) {}
    }

    std::vector<std::vector<uint64_t>> blocks_;  // none empty, but for an emptied list's last
    std::vector<size_t> starts_;
    size_t size_ = 0;
};

// The lines in their order. Lines taken out are kept for the next ones, so
// a list refilled after LB_RESETCONTENT reuses their memory instead of
// allocating every line again.
//
// Each entry of the order holds, beside the line's index in the pool, the
// first keys of its collation (CollatePrefix): a sorted insert then settles
// most comparisons from the order alone, without reaching the lines.
class Lines {
public:
    size_t size() const { return order_.size(); }
    Item& operator[](size_t index) const { return *pool_[IndexOf(order_[index])]; }

    // The first position whose line sorts after the key; `prefix` is its
    // CollatePrefix, which the caller keeps for the line's insert.
    size_t UpperBound(std::string_view key, uint32_t prefix) const {
        return order_.UpperBound([&](uint64_t entry) {
            const uint32_t other = PrefixOf(entry);
            if (prefix != other) return prefix < other;
            return CollateCompare(key, pool_[IndexOf(entry)]->text) < 0;
        });
    }

    // Throws std::bad_alloc with the lines as they were.
    // `prefix` is the text's CollatePrefix.
    void insert(size_t at, std::string_view text, uint32_t prefix) {
        if (pool_.size() >= UINT32_MAX) throw std::bad_alloc();
        // Room for every line to be spare, so that taking lines out never allocates.
        spare_.reserve(pool_.size() + 1);
        if (spare_.empty() && unused_ == pool_.size()) pool_.push_back(std::make_unique<Item>());
        const bool fromSpare = !spare_.empty();
        const uint32_t index = fromSpare ? spare_.back() : static_cast<uint32_t>(unused_);
        Item& item = *pool_[index];
        item.text.assign(text);  // a throw leaves the line spare
        item.data = 0;
        order_.insert(at, uint64_t{prefix} << 32 | index);  // so does this one
        if (fromSpare)
            spare_.pop_back();
        else
            ++unused_;
    }
    void erase(size_t at) {
        spare_.push_back(IndexOf(order_[at]));
        order_.erase(at);
    }
    // Every line becomes spare, taken again from the first made on: a refill
    // then reuses the lines in the order of their memory rather than in the
    // old sort order, which reached each line's storage at random. The cost
    // stays that of the lines listed, however many an earlier fill made.
    void clear() {
        order_.clear();
        spare_.clear();
        unused_ = 0;
    }

private:
    static uint32_t IndexOf(uint64_t entry) { return static_cast<uint32_t>(entry); }
    static uint32_t PrefixOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }

    std::vector<std::unique_ptr<Item>> pool_;  // every line made, listed or spare
    Order order_;
    // Spare lines: those taken out since the last clear, taken again last
    // out first, then every line from unused_ on.
    std::vector<uint32_t> spare_;
    size_t unused_ = 0;
};

}  // namespace w16::controls::listbox
