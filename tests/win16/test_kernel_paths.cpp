#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "kernel/kernel_internal.h"

namespace fs = std::filesystem;
using w16::kernel::ToDosPath;
using w16::kernel::ToHostPath;

namespace {

std::string Show(const std::optional<std::string>& s) { return s ? *s : "(none)"; }

}  // namespace

TEST(DosPath, HostPathsAppearOnDriveZ) {
    struct Case {
        const char* host;
        std::optional<std::string> dos;
    } cases[] = {
        {"/home/a/txrem", R"(Z:\home\a\txrem)"},
        {"/", R"(Z:\)"},
        {"/opt/tx rem/corvale/", R"(Z:\opt\tx rem\corvale)"},
        {"/a/./b/../c", R"(Z:\a\c)"},
        {"/srv/file.name.with.dots", R"(Z:\srv\file.name.with.dots)"},
        {"/home/a\\b/txrem", std::nullopt},  // a backslash has no DOS form
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ToDosPath(c.host)), Show(c.dos)) << c.host;

    std::string cwd = fs::current_path().string();
    EXPECT_EQ(Show(ToDosPath("rel/x")), Show(ToDosPath(cwd + "/rel/x"))) << "relative to the current directory";
}

TEST(DosPath, DosPathsMapBackToTheHost) {
    struct Case {
        const char* dos;
        std::optional<std::string> host;
    } cases[] = {
        {R"(Z:\home\a\txrem)", "/home/a/txrem"},
        {R"(z:\home\a\txr.ini)", "/home/a/txr.ini"},
        {R"(Z:\)", "/"},
        {R"(\etc\hosts)", "/etc/hosts"},  // the current drive is Z:
        {"/etc/hosts", "/etc/hosts"},     // DOS takes either separator
        {"txr.ini", "txr.ini"},           // the current directory
        {R"(sub\txr.ini)", "sub/txr.ini"},
        {R"(C:\autoexec.bat)", std::nullopt},  // no such drive
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ToHostPath(c.dos)), Show(c.host)) << c.dos;

    for (const char* host : {"/home/a/txrem", "/opt/tx rem/c/viewer.exe", "/"})
        EXPECT_EQ(Show(ToHostPath(*ToDosPath(host))), host) << "round trip";
}

TEST(ModuleFileName, BeforeTheTaskStartsItIsTheRunningExecutable) {
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(w16::kernel::ModuleHostPath(), exe);
    char buffer[512];
    int n = GetModuleFileName(0, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, n), *ToDosPath(exe));
}

TEST(ModuleFileName, GivesTheDosFormCutToTheBuffer) {
    w16::kernel::SetModule("/opt/tx rem/corvale/txrem", 0x1234);
    const std::string full = R"(Z:\opt\tx rem\corvale\txrem)";  // 27 characters
    struct Case {
        int size;
        std::string text;
    } cases[] = {
        {128, full},
        {28, full},                // exactly room for the NUL
        {27, full.substr(0, 26)},  // size - 1 characters and the NUL
        {2, "Z"},
        {1, ""},
    };
    for (const auto& c : cases) {
        char buffer[130];
        std::memset(buffer, '#', sizeof buffer);
        int n = GetModuleFileName(0x1234, buffer, c.size);
        EXPECT_EQ(n, static_cast<int>(c.text.size())) << "size " << c.size;
        EXPECT_EQ(std::string(buffer), c.text) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past size " << c.size;
    }
    char buffer[8] = "#######";
    EXPECT_EQ(GetModuleFileName(0x1234, buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetModuleFileName(0x1234, nullptr, 128), 0);
}

TEST(ModuleFileName, FailsWhenThePathHasNoDosForm) {
    w16::kernel::SetModule("/home/a\\b/txrem", 0x1234);
    char buffer[128] = "old";
    EXPECT_EQ(GetModuleFileName(0x1234, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(ModuleFileName, AnotherInstanceNamesNoModule) {
    w16::kernel::SetModule("/opt/txrem", 0x1234);
    char buffer[128];
    EXPECT_EQ(GetModuleFileName(0x4321, buffer, sizeof buffer), 0);
    EXPECT_GT(GetModuleFileName(0, buffer, sizeof buffer), 0) << "0: the module of the running task";
}

TEST(WindowsDirectory, FromTheVariablesInOrder) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    setenv("W16_WINDIR", "/srv/windows", 1);
    EXPECT_EQ(w16::kernel::WindowsDirectory(), "/srv/windows");
    unsetenv("W16_WINDIR");
    EXPECT_EQ(w16::kernel::WindowsDirectory(), "/data/xdg/win16/windows");
    setenv("XDG_DATA_HOME", "", 1);  // empty counts as not set
    EXPECT_EQ(w16::kernel::WindowsDirectory(), "/home/someone/.local/share/win16/windows");
}

TEST(WindowsDirectory, GetWindowsDirectoryGivesTheDosFormOrTheSizeNeeded) {
    setenv("W16_WINDIR", "/srv/windows", 1);
    char buffer[64];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 14u);
    EXPECT_STREQ(buffer, R"(Z:\srv\windows)");
    char small[8] = "keep";
    EXPECT_EQ(GetWindowsDirectory(small, sizeof small), 15u) << "size needed, with the NUL";
    EXPECT_STREQ(small, "keep");
}
