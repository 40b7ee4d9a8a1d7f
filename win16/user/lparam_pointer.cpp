// Pointers carried in a 32-bit lParam. A 64-bit address does not fit, so each
// distinct address gets a serial number of its own, looked up on the way back.
#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <windows.h>

namespace {

constexpr uint32_t kTag = 0x10000000;        // every value carries it, so small integers never decode
constexpr uint32_t kSerialMask = 0x0FFFFFFF;
constexpr size_t kSlots = 65536;

// Only ever a static: its slots start as zero pages, untouched until used
// (clearing them again would fault in 768 KiB before the first window shows).
struct PointerTable {
    std::mutex mutex;
    std::array<const void*, kSlots> slots;
    std::array<uint32_t, kSlots> serialOf;
    std::unordered_map<const void*, uint32_t> latest;   // address -> its live serial
    uint32_t next = 1;
};

PointerTable& Table() {
    static PointerTable table;
    return table;
}

}  // namespace

LPARAM WINAPI LParamFromPointer(const void FAR* pointer) {
    if (!pointer) return 0;
    PointerTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.latest.find(pointer);
    if (it != t.latest.end()) return static_cast<LPARAM>(kTag | it->second);
    uint32_t serial = t.next;
    t.next = (t.next + 1) & kSerialMask;
    if (t.next == 0) t.next = 1;
    size_t slot = serial % kSlots;
    if (const void* evicted = t.slots[slot]) {
        auto old = t.latest.find(evicted);
        if (old != t.latest.end() && old->second == t.serialOf[slot]) t.latest.erase(old);
    }
    t.slots[slot] = pointer;
    t.serialOf[slot] = serial;
    t.latest[pointer] = serial;
    return static_cast<LPARAM>(kTag | serial);
}

void FAR* WINAPI PointerFromLParam(LPARAM lParam) {
    uint32_t value = static_cast<uint32_t>(lParam);
    if ((value & ~kSerialMask) != kTag) return nullptr;
    uint32_t serial = value & kSerialMask;
    PointerTable& t = Table();
    std::lock_guard lock(t.mutex);
    size_t slot = serial % kSlots;
    if (t.serialOf[slot] != serial) return nullptr;
    return const_cast<void*>(t.slots[slot]);
}
