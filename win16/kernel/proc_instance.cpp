// Procedure instances: 32-bit values that stand for procedures, as far
// pointers to instance thunks did. A 64-bit address is never squeezed into
// them; the table below maps each value back.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "kernel/kernel_internal.h"
#include "kernel/trace.h"

namespace {

// Every message sent to a subclassed window resolves its value, often twice
// (the window's procedure, then CallWindowProc to the one it replaced), so a
// look-up takes no lock: a value is the number it was issued under, its slot
// is written once before it is published and never moves, and freeing only
// clears the slot's live flag.
struct Slot {
    std::atomic<bool> live{false};
    w16::kernel::Procedure proc;
};

constexpr DWORD kFirstSelector = 0x1007;
constexpr DWORD kSlotsPerChunk = 256;
// Selectors step by 8 up to 0xFFFF, each with 4096 offsets.
constexpr DWORD kMostIssued = (((0xFFFF - kFirstSelector) >> 3) + 1) << 12;
constexpr size_t kChunks = kMostIssued / kSlotsPerChunk;

struct Chunk {
    std::array<Slot, kSlotsPerChunk> slots;
};

// Constant-initialized, so the directory costs no memory until a chunk is
// made; chunks live as long as the process, as the values do.
constinit std::array<std::atomic<Chunk*>, kChunks> chunks{};

struct ProcTable {
    std::mutex mutex;  // for the writers
    std::map<WNDPROC, FARPROC> classProcedures;
    DWORD issued = 0;

    // Selector:offset, a new one each time and never 0; values are not
    // reused, so a freed one stays unknown. 0 once every value was issued.
    FARPROC Publish(w16::kernel::Procedure proc) {
        if (issued + 1 >= kMostIssued) return 0;
        const DWORD number = issued + 1;
        std::atomic<Chunk*>& chunk = chunks[number / kSlotsPerChunk];
        if (!chunk.load(std::memory_order_relaxed)) chunk.store(new Chunk, std::memory_order_release);
        Slot& slot = chunk.load(std::memory_order_relaxed)->slots[number % kSlotsPerChunk];
        slot.proc = proc;
        slot.live.store(true, std::memory_order_release);
        issued = number;
        const DWORD selector = kFirstSelector + ((number >> 12) << 3);
        const DWORD offset = (number & 0x0FFF) << 4;
        return static_cast<FARPROC>((selector << 16) | offset);
    }

    FARPROC Make(w16::kernel::Procedure proc) {
        std::lock_guard guard(mutex);
        return Publish(proc);
    }
};

// The slot of a value the table issued and has not freed, or null.
Slot* SlotOf(FARPROC value) {
    const DWORD selector = value >> 16, offset = value & 0xFFFF;
    if (selector < kFirstSelector || ((selector - kFirstSelector) & 7) || (offset & 15)) return nullptr;
    const DWORD number = (((selector - kFirstSelector) >> 3) << 12) | (offset >> 4);
    if (number == 0 || number >= kMostIssued) return nullptr;
    Chunk* chunk = chunks[number / kSlotsPerChunk].load(std::memory_order_acquire);
    if (!chunk) return nullptr;
    Slot& slot = chunk->slots[number % kSlotsPerChunk];
    return slot.live.load(std::memory_order_acquire) ? &slot : nullptr;
}

ProcTable& Table() {
    static ProcTable table;
    return table;
}

// A message to a subclassed window resolves the same two values over and
// over (the subclass, then with CallWindowProc the procedure it replaced),
// so each thread keeps the last two it resolved. Every free counts up
// `frees`, which empties each thread's pair at its next look-up: a value is
// cleared before the count moves, so a pair filled before the free is older
// than the count it was filled under.
std::atomic<uint32_t> frees{0};

struct RecentlyResolved {
    uint32_t freesSeen = 0;
    unsigned next = 0;
    FARPROC values[2] = {0, 0};
    const Slot* slots[2] = {nullptr, nullptr};
};
constinit thread_local RecentlyResolved recent;

}  // namespace

namespace w16::kernel {

FARPROC ProcInstanceFor(WNDPROC proc) {
    if (!proc) return 0;
    ProcTable& table = Table();
    std::lock_guard guard(table.mutex);
    auto it = table.classProcedures.find(proc);
    if (it != table.classProcedures.end()) return it->second;
    FARPROC value = table.Publish(Procedure(proc));
    if (value) table.classProcedures.emplace(proc, value);
    return value;
}

namespace {

// The table's look-up, and the pair taking the value: out of line, so that
// a value of the pair costs no more than the comparisons.
[[gnu::noinline]] const Procedure* ResolveInTable(FARPROC proc, uint32_t seen) {
    if (recent.freesSeen != seen) recent = RecentlyResolved{seen};
    const Slot* slot = SlotOf(proc);
    if (!slot) return nullptr;
    recent.values[recent.next] = proc;
    recent.slots[recent.next] = slot;
    recent.next ^= 1;
    return &slot->proc;
}

}  // namespace

const Procedure* ResolveProcInstance(FARPROC proc) {
    const uint32_t seen = frees.load(std::memory_order_acquire);
    if (recent.freesSeen == seen && proc) {
        if (recent.values[0] == proc) return &recent.slots[0]->proc;
        if (recent.values[1] == proc) return &recent.slots[1]->proc;
    }
    return ResolveInTable(proc, seen);
}

}  // namespace w16::kernel

FARPROC WINAPI MakeProcInstance(WNDPROC proc, HINSTANCE) { return proc ? Table().Make(proc) : 0; }

FARPROC WINAPI MakeProcInstance(DLGPROC proc, HINSTANCE) { return proc ? Table().Make(proc) : 0; }

void WINAPI FreeProcInstance(FARPROC proc) {
    ProcTable& table = Table();
    std::lock_guard guard(table.mutex);
    Slot* slot = SlotOf(proc);
    if (!slot) return;
    // A class procedure's value belongs to the class, not to the caller.
    if (const WNDPROC* wndProc = std::get_if<WNDPROC>(&slot->proc)) {
        auto stable = table.classProcedures.find(*wndProc);
        if (stable != table.classProcedures.end() && stable->second == proc) return;
    }
    slot->live.store(false, std::memory_order_release);
    frees.fetch_add(1, std::memory_order_acq_rel);
}
