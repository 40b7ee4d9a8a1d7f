#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "kernel/kernel_internal.h"

using w16::kernel::ProcInstanceFor;
using w16::kernel::ResolveProcInstance;

namespace {

LRESULT CALLBACK WindowProcA(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT CALLBACK WindowProcB(HWND, UINT, WPARAM, LPARAM) { return 2; }
BOOL CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) { return TRUE; }

WNDPROC AsWndProc(FARPROC value) {
    auto proc = ResolveProcInstance(value);
    return proc && std::holds_alternative<WNDPROC>(*proc) ? std::get<WNDPROC>(*proc) : nullptr;
}

}  // namespace

TEST(ProcInstance, EachMakeGivesAFreshValueThatResolvesToItsProcedure) {
    std::set<FARPROC> seen;
    for (int i = 0; i < 3; ++i) {
        FARPROC value = MakeProcInstance(WindowProcA, 0x10);
        EXPECT_NE(value, 0u);
        EXPECT_TRUE(seen.insert(value).second) << "the same value twice";
        EXPECT_EQ(AsWndProc(value), &WindowProcA);
    }
    FARPROC dialog = MakeProcInstance(DialogProc, 0x10);
    auto resolved = ResolveProcInstance(dialog);
    ASSERT_TRUE(resolved && std::holds_alternative<DLGPROC>(*resolved));
    EXPECT_EQ(std::get<DLGPROC>(*resolved), &DialogProc);
    EXPECT_EQ(MakeProcInstance(static_cast<WNDPROC>(nullptr), 0x10), 0u);
}

TEST(ProcInstance, FreeingForgetsTheValueForGood) {
    FARPROC a = MakeProcInstance(WindowProcA, 0x10);
    FARPROC b = MakeProcInstance(WindowProcA, 0x10);
    // Both just resolved, as a subclass and the procedure it replaced are
    // on every message: a look-up after the free still fails.
    EXPECT_EQ(AsWndProc(a), &WindowProcA);
    EXPECT_EQ(AsWndProc(b), &WindowProcA);
    FreeProcInstance(a);
    EXPECT_FALSE(ResolveProcInstance(a));
    EXPECT_EQ(AsWndProc(b), &WindowProcA) << "only the one freed";
    FARPROC c = MakeProcInstance(WindowProcA, 0x10);
    EXPECT_NE(c, a) << "a freed value is not given out again";
    EXPECT_FALSE(ResolveProcInstance(a));
    FreeProcInstance(a);  // twice, or an unknown value: nothing happens
    FreeProcInstance(0x12345678);
    EXPECT_EQ(AsWndProc(c), &WindowProcA);
    for (FARPROC unknown : {FARPROC(0), FARPROC(0xDEADBEEF)}) EXPECT_FALSE(ResolveProcInstance(unknown));
}

TEST(ProcInstance, AClassProcedureHasOneStableValue) {
    FARPROC a = ProcInstanceFor(WindowProcA);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(ProcInstanceFor(WindowProcA), a);
    EXPECT_NE(ProcInstanceFor(WindowProcB), a);
    EXPECT_EQ(AsWndProc(a), &WindowProcA);
    EXPECT_NE(MakeProcInstance(WindowProcA, 0x10), a) << "MakeProcInstance still makes a fresh one";
    FreeProcInstance(a);  // it belongs to the class, not to the caller
    EXPECT_EQ(AsWndProc(a), &WindowProcA);
    EXPECT_EQ(ProcInstanceFor(nullptr), 0u);
}
