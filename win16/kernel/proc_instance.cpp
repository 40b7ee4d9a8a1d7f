// Procedure instances: 32-bit values that stand for procedures, as far
// pointers to instance thunks did. A 64-bit address is never squeezed into
// them; the table below maps each value back.
#include <map>
#include <mutex>
#include <unordered_map>

#include "kernel/kernel_internal.h"
#include "kernel/trace.h"

namespace {

struct ProcTable {
    std::mutex mutex;
    std::unordered_map<FARPROC, w16::kernel::Procedure> live;
    std::map<WNDPROC, FARPROC> classProcedures;
    DWORD issued = 0;

    // Selector:offset, a new one each time and never 0; values are not
    // reused, so a freed one stays unknown.
    FARPROC NextValue() {
        ++issued;
        DWORD selector = 0x1007 + ((issued >> 12) << 3);
        DWORD offset = (issued & 0x0FFF) << 4;
        return static_cast<FARPROC>((selector << 16) | offset);
    }

    FARPROC Make(w16::kernel::Procedure proc) {
        std::lock_guard guard(mutex);
        FARPROC value = NextValue();
        live.emplace(value, proc);
        return value;
    }
};

ProcTable& Table() {
    static ProcTable table;
    return table;
}

}  // namespace

namespace w16::kernel {

FARPROC ProcInstanceFor(WNDPROC proc) {
    if (!proc) return 0;
    ProcTable& table = Table();
    std::lock_guard guard(table.mutex);
    auto it = table.classProcedures.find(proc);
    if (it != table.classProcedures.end()) return it->second;
    FARPROC value = table.NextValue();
    table.live.emplace(value, Procedure(proc));
    table.classProcedures.emplace(proc, value);
    return value;
}

std::optional<Procedure> ResolveProcInstance(FARPROC proc) {
    ProcTable& table = Table();
    std::lock_guard guard(table.mutex);
    auto it = table.live.find(proc);
    if (it == table.live.end()) return std::nullopt;
    return it->second;
}

}  // namespace w16::kernel

FARPROC WINAPI MakeProcInstance(WNDPROC proc, HINSTANCE) {
    return proc ? Table().Make(proc) : 0;
}

FARPROC WINAPI MakeProcInstance(DLGPROC proc, HINSTANCE) {
    return proc ? Table().Make(proc) : 0;
}

void WINAPI FreeProcInstance(FARPROC proc) {
    ProcTable& table = Table();
    std::lock_guard guard(table.mutex);
    auto it = table.live.find(proc);
    if (it == table.live.end()) return;
    // A class procedure's value belongs to the class, not to the caller.
    if (const WNDPROC* wndProc = std::get_if<WNDPROC>(&it->second)) {
        auto stable = table.classProcedures.find(*wndProc);
        if (stable != table.classProcedures.end() && stable->second == proc) return;
    }
    table.live.erase(it);
}
