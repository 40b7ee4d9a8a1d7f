// Pointers carried in a 32-bit lParam. A 64-bit address does not fit, so each
// distinct address gets a serial number of its own, looked up on the way back.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <windows.h>

namespace {

constexpr uint32_t kTag = 0x10000000;  // every value carries it, so small integers never decode
constexpr uint32_t kSerialMask = 0x0FFFFFFF;
constexpr size_t kSlots = 65536;

// Only ever a static: its slots start as zero pages, untouched until used
// (clearing them again would fault in 768 KiB before the first window shows),
// which is why they are plain arrays read through atomic_ref.
//
// A slot is written under the mutex and read without it: the writer clears
// the slot's serial, then stores the address, then the serial; a reader that
// sees the same serial before and after the address has a whole slot.
struct PointerTable {
    std::mutex mutex;
    std::array<const void*, kSlots> slots;
    std::array<uint32_t, kSlots> serialOf;
    std::unordered_map<const void*, uint32_t> latest;  // address -> its live serial
    uint32_t next = 1;
};

PointerTable& Table() {
    static PointerTable table;
    return table;
}

// The address slot `serial` holds, or null when another serial took it.
const void* Read(PointerTable& t, uint32_t serial) {
    if (serial == 0) return nullptr;  // never issued: a cleared slot reads as 0
    const size_t slot = serial % kSlots;
    if (std::atomic_ref(t.serialOf[slot]).load(std::memory_order_acquire) != serial) return nullptr;
    const void* pointer = std::atomic_ref(t.slots[slot]).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (std::atomic_ref(t.serialOf[slot]).load(std::memory_order_relaxed) != serial) return nullptr;
    return pointer;
}

void Write(PointerTable& t, size_t slot, const void* pointer, uint32_t serial) {
    std::atomic_ref(t.serialOf[slot]).store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::atomic_ref(t.slots[slot]).store(pointer, std::memory_order_relaxed);
    std::atomic_ref(t.serialOf[slot]).store(serial, std::memory_order_release);
}

// A thread passes the same buffer many times in a row (a line formatted
// and added, again and again): its last address and serial, while live,
// need neither the lock nor the map.
struct LastPassed {
    const void* pointer = nullptr;
    uint32_t serial = 0;
};
thread_local LastPassed lastPassed;

}  // namespace

LPARAM WINAPI LParamFromPointer(const void FAR* pointer) {
    if (!pointer) return 0;
    PointerTable& t = Table();
    if (lastPassed.pointer == pointer && Read(t, lastPassed.serial) == pointer)
        return static_cast<LPARAM>(kTag | lastPassed.serial);
    std::lock_guard lock(t.mutex);
    auto it = t.latest.find(pointer);
    if (it != t.latest.end()) {
        lastPassed = {pointer, it->second};
        return static_cast<LPARAM>(kTag | it->second);
    }
    uint32_t serial = t.next;
    t.next = (t.next + 1) & kSerialMask;
    if (t.next == 0) t.next = 1;
    size_t slot = serial % kSlots;
    if (const void* evicted = t.slots[slot]) {
        auto old = t.latest.find(evicted);
        if (old != t.latest.end() && old->second == t.serialOf[slot]) t.latest.erase(old);
    }
    Write(t, slot, pointer, serial);
    t.latest[pointer] = serial;
    lastPassed = {pointer, serial};
    return static_cast<LPARAM>(kTag | serial);
}

void FAR* WINAPI PointerFromLParam(LPARAM lParam) {
    uint32_t value = static_cast<uint32_t>(lParam);
    if ((value & ~kSerialMask) != kTag) return nullptr;
    return const_cast<void*>(Read(Table(), value & kSerialMask));
}
