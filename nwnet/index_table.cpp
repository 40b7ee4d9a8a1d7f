// The open-addressing table behind a bindery's id and name indexes.
#include "bindery_file.h"

#include <algorithm>

namespace nwnet {

void IndexTable::Place(uint64_t slot) {
    for (size_t s = (slot >> 32) & mask_;; s = (s + 1) & mask_) {
        if (slots_[s] == 0) {
            slots_[s] = slot;
            return;
        }
    }
}

void IndexTable::Reserve(size_t count) {
    size_t wanted = 16;
    while (wanted < 2 * count) wanted *= 2;
    if (wanted <= slots_.size()) return;
    std::vector<uint64_t> old(wanted);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (uint64_t slot : old)
        if (slot) Place(slot);
}

void IndexTable::Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
}

void IndexTable::Insert(uint64_t hash, uint32_t index) {
    if (2 * (count_ + 1) > slots_.size()) Reserve(count_ + 1);
    Place((hash & 0xFFFFFFFF00000000ull) | (static_cast<uint64_t>(index) + 1));
    ++count_;
}
}  // namespace nwnet
