// Global memory: 16-bit handles naming heap blocks. A reallocation always
// gives the block fresh storage, so a pointer kept across it is a stale
// pointer the address sanitizer reports.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "kernel/fault_point.h"
#include "kernel/global_heap.h"
#include "kernel/kernel_internal.h"
#include "kernel/trace.h"

namespace {

// The largest block the 386 enhanced mode heap hands out.
constexpr DWORD kLargestBlock = 0x00FF0000;
// Bytes the caller did not ask to be zeroed get this pattern, so code that
// relies on zero memory without GMEM_ZEROINIT shows its fault.
constexpr unsigned char kFreshPattern = 0xCD;

struct Block {
    std::unique_ptr<unsigned char[]> bytes;  // null while discarded
    DWORD size = 0;
    UINT flags = 0;
    int locks = 0;
};

struct GlobalHeap {
    std::mutex mutex;
    std::map<HGLOBAL, Block> blocks;
    HGLOBAL lastHandle = 0;

    // Hands out handles in a cycle, so a freed handle is not given out again
    // soon and a stale one stays detectably unknown.
    HGLOBAL NewHandle() {
        if (blocks.size() >= 0xFFFF) return 0;
        HGLOBAL candidate = lastHandle;
        do {
            candidate = static_cast<HGLOBAL>(candidate + 1);
        } while (candidate == 0 || blocks.contains(candidate));
        lastHandle = candidate;
        return candidate;
    }

    Block* Find(HGLOBAL mem) {
        auto it = blocks.find(mem);
        return it == blocks.end() ? nullptr : &it->second;
    }
};

GlobalHeap& Heap() {
    static GlobalHeap heap;
    return heap;
}

std::unique_ptr<unsigned char[]> NewStorage(DWORD size) {
    if (size > kLargestBlock) return nullptr;
    // At least one byte, so an empty fixed block still has an address.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[std::max<DWORD>(size, 1)]);
}

void FillNew(unsigned char* from, DWORD count, UINT flags) {
    std::memset(from, (flags & GMEM_ZEROINIT) ? 0 : kFreshPattern, count);
}

bool Fails(w16::kernel::Fault fault) { return w16::kernel::PointOf(fault).Fails(); }

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    HGLOBAL handle = 0;
    if (!Fails(w16::kernel::Fault::GlobalAlloc)) {
        Block block;
        block.flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE | GMEM_ZEROINIT);
        block.size = bytes;
        // A movable block of no bytes starts out discarded, as on the platform.
        bool discarded = bytes == 0 && (flags & GMEM_MOVEABLE);
        if (!discarded) {
            block.bytes = NewStorage(bytes);
            if (block.bytes) FillNew(block.bytes.get(), bytes, flags);
        }
        if (discarded || block.bytes) {
            handle = heap.NewHandle();
            if (handle) heap.blocks.emplace(handle, std::move(block));
        }
    }
    W16_TRACE(Kernel, "GlobalAlloc(0x%04X, %u) = 0x%04X", flags, bytes, handle);
    return handle;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    HGLOBAL result = 0;
    bool failed = Fails(w16::kernel::Fault::GlobalReAlloc);
    Block* block = heap.Find(mem);
    if (block && !failed) {
        if (flags & GMEM_MODIFY) {
            // Only the attributes change.
            block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
            result = mem;
        } else if (bytes == 0) {
            // Size 0 discards a movable block that nobody has locked.
            if ((block->flags & GMEM_MOVEABLE) && block->locks == 0) {
                block->bytes.reset();
                block->size = 0;
                result = mem;
            }
        } else if (auto storage = NewStorage(bytes)) {
            DWORD kept = block->bytes ? std::min(block->size, bytes) : 0;
            if (kept) std::memcpy(storage.get(), block->bytes.get(), kept);
            if (bytes > kept) FillNew(storage.get() + kept, bytes - kept, flags);
            block->bytes = std::move(storage);  // the old storage is freed here
            block->size = bytes;
            result = mem;
        }
    }
    W16_TRACE(Kernel, "GlobalReAlloc(0x%04X, %u, 0x%04X) = 0x%04X", mem, bytes, flags, result);
    return result;
}

void FAR* WINAPI GlobalLock(HGLOBAL mem) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    void* address = nullptr;
    Block* block = heap.Find(mem);
    if (!Fails(w16::kernel::Fault::GlobalLock) && block && block->bytes) {
        ++block->locks;
        address = block->bytes.get();
    }
    if (!address) W16_TRACE(Kernel, "GlobalLock(0x%04X) = NULL", mem);
    return address;
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    Block* block = heap.Find(mem);
    if (!block) return FALSE;
    if (block->locks > 0) --block->locks;
    // Non-zero while the block is still locked.
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    Block* block = heap.Find(mem);
    HGLOBAL result = mem;
    // A locked block is not freed: whoever locked it still uses its address.
    if (block && block->locks == 0) {
        heap.blocks.erase(mem);
        result = 0;
    }
    W16_TRACE(Kernel, "GlobalFree(0x%04X) = 0x%04X", mem, result);
    return result;
}

DWORD WINAPI GlobalSize(HGLOBAL mem) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    Block* block = heap.Find(mem);
    return block && block->bytes ? block->size : 0;
}

UINT WINAPI GlobalFlags(HGLOBAL mem) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    Block* block = heap.Find(mem);
    if (!block) return 0;
    UINT flags = static_cast<UINT>(std::min(block->locks, 0xFF));
    if (block->flags & GMEM_DISCARDABLE) flags |= GMEM_DISCARDABLE;
    if (!block->bytes) flags |= GMEM_DISCARDED;
    return flags;
}

namespace w16::kernel {

int LiveGlobalBlocks() {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    return static_cast<int>(heap.blocks.size());
}

void FreeAllGlobalMemory() {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.mutex);
    heap.blocks.clear();
    heap.lastHandle = 0;
}

}  // namespace w16::kernel
