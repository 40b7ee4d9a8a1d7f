// Shared helpers of the program tests: a temporary folder, bindery files,
// and reading the station table the way the program does.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "temp_folder.h"
#include "txr.h"
#include "kernel/kernel_internal.h"
#include "w16/testing.h"

namespace txrtest {

inline bool IsCorvale() { return TXR_EDITION == TXR_CORVALE; }

// One bindery line for a station with this object name and address bytes.
inline std::string StationLine(const std::string& name, const std::string& hexAddress = "00001A2B0000C04E129F") {
    return name + " 0458 " + hexAddress + "\n";
}

// `count` stations named AA0000, AA0001, ...
inline std::string Stations(int count, const std::string& prefix = "AA") {
    std::string text;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%04d", prefix.c_str(), i);
        text += StationLine(name);
    }
    return text;
}

// The scan as a refresh drives it: lock the table when there is one, scan,
// unlock after a completed scan. Returns TRUE for a completed scan.
inline BOOL DriveScan() {
    pRemote = NULL;
    if (hStation) {
        pRemote = (LPREMOTE)GlobalLock(hStation);
        if (!pRemote) return FALSE;
    }
    BOOL completed = ScanRemoteStations();
    if (completed && hStation) GlobalUnlock(hStation);
    pRemote = NULL;
    return completed;
}

// Records 0 .. count-1 of the table, read through a lock of their own.
inline std::vector<REMOTE> Records(WORD count) {
    std::vector<REMOTE> records;
    LPREMOTE p = (LPREMOTE)GlobalLock(hStation);
    if (!p) return records;
    records.assign(p, p + count);
    GlobalUnlock(hStation);
    return records;
}

inline std::vector<std::string> RecordNames(WORD count) {
    std::vector<std::string> names;
    for (const auto& r : Records(count)) names.emplace_back(r.szRemoteName, strnlen(r.szRemoteName, 14));
    return names;
}

inline int LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

}  // namespace txrtest

// ---- Running the whole program on the headless platform ----

#include "w16/testing.h"

#include <memory>

namespace txrtest {

using json = nlohmann::json;

// The program's globals (txrglob.cpp) as the program file starts with them.
// Windows gives every start of a program a fresh data segment; the tests of
// one test program share one, so each test starts from these.
inline void ProgramGlobalsAtStart() {
    hStation = 0;
    wMaxInMemory = 0;
    wRemoteCount = 0;
    pRemote = NULL;
    hInst = 0;
    MainhWnd = 0;
    hWndClient = 0;
    hWndHeader = 0;
    hAccel = 0;
    bShutDown = FALSE;
    szIniPath[0] = 0;
    wUpdateSeconds = 60;
    wAutoUpdate = 0;
    wAudibleIndicator = 0;
    bTimerSet = FALSE;
    wElapsedSeconds = 0;
    wLBTabStops[0] = wLBTabStops[1] = 0;
    wHeaderTabStops[0] = wHeaderTabStops[1] = 0;
    AveCharWidth = 0;
    wExtent = 0;
    wCxClient = 0;
    lpfnListProc = 0;
    lpfnOldList = 0;
    nLastXPos = 0;
    ucViewerFlags = 0x1D;
}

// The program file lives in a temporary folder (its txr.ini beside it); the
// bindery is a real file there too.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramGlobalsAtStart();
        setenv("W16_WINDIR", folder_.File("windows").c_str(), 1);
        unsetenv("NWNET_BINDERY");
    }
    void TearDown() override {
        task_.reset();
        w16::testing::ResetFaults();
        unsetenv("NWNET_BINDERY");
        unsetenv("W16_WINDIR");
    }

    void SetBindery(const std::string& text) { setenv("NWNET_BINDERY", folder_.Write("bindery.txt", text).c_str(), 1); }
    void SetIni(const std::string& text) { folder_.Write("txr.ini", text); }
    std::string Ini() const { return folder_.Read("txr.ini"); }

    void StartProgram(int cmdShow = SW_SHOWNORMAL) {
        w16::testing::TaskOptions options;
        options.programPath = folder_.File("txrem");
        options.cmdShow = cmdShow;
        task_ = std::make_unique<w16::testing::Task>(WinMain, options);
        task_->Start();
    }
    w16::testing::Task& task() { return *task_; }
    json Dump() { return task_->Dump(); }

    // Sends a message as the program would, on the task's thread.
    LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        task_->Call([&] { result = SendMessage(hwnd, message, wParam, lParam); });
        return result;
    }
    LRESULT Command(WORD id, LPARAM lParam = 0) { return Send(MainhWnd, WM_COMMAND, id, lParam); }
    void Select(int line) { Send(hWndClient, LB_SETCURSEL, (WPARAM)(INT16)line, 0); }

    // The top-level window with this title in the dump, or null.
    static json WindowTitled(const json& dump, const std::string& title) {
        for (const auto& w : dump["windows"])
            if (w["text"] == title) return w;
        return json();
    }
    static json MainWindow(const json& dump) {
        for (const auto& w : dump["windows"])
            if (w["class"] == std::string(szClass)) return w;
        return json();
    }
    static json ListBox(const json& dump) {
        json main = MainWindow(dump);
        for (const auto& c : main["children"])
            if (c["id"] == IDC_STATIONLIST) return c;
        return json();
    }
    static std::vector<std::string> Lines(const json& dump) {
        std::vector<std::string> lines;
        json list = ListBox(dump);
        for (const auto& item : list["items"]) lines.push_back(item["text"]);
        return lines;
    }
    static std::vector<int> ItemData(const json& dump) {
        std::vector<int> data;
        json list = ListBox(dump);
        for (const auto& item : list["items"]) data.push_back(item["data"]);
        return data;
    }
    // The menu item with this command id, searched through the popups.
    static json MenuItem(const json& dump, int id) {
        std::function<json(const json&)> find = [&](const json& items) -> json {
            for (const auto& item : items) {
                if (item["id"] == id) return item;
                if (item.contains("items")) {
                    json found = find(item["items"]);
                    if (!found.is_null()) return found;
                }
            }
            return json();
        };
        json main = MainWindow(dump);
        return find(main["menu"]);
    }
    static std::vector<std::string> Execs(const json& dump) {
        std::vector<std::string> lines;
        for (const auto& e : dump["exec"]) lines.push_back(e["cmdline"]);
        return lines;
    }

    TempFolder folder_;
    std::unique_ptr<w16::testing::Task> task_;
};

// The program drawn in the 8-pixel test font, so that positions are exact numbers.
class FixedFontProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        w16::testing::SelectSystemFont(w16::testing::TestFont::System);
    }
};

// A station line with its address as 20 hex digits (network, node).
inline std::string Station(const std::string& objectName, const std::string& net = "00001A2B",
                           const std::string& node = "0000C04E129F") {
    return objectName + " 0458 " + net + node + "4000\n";
}

// The program file this edition's build made (tests that run it as a process).
inline std::string BuiltProgramFile() {
    return std::string(TXR_BUILD_DIR) + (IsCorvale() ? "/corvale/txrem" : "/spindar/txrem");
}

// A copy of the program file in `folder`/bin, since the program keeps txr.ini
// beside itself; with the platform library where its run path looks, a
// session folder of its own and a one-station bindery.
inline void InstallProgramCopy(const TempFolder& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder.File("bin"));
    fs::copy_file(BuiltProgramFile(), folder.File("bin/txrem"));
    fs::create_directory_symlink(std::string(TXR_BUILD_DIR) + "/lib", folder.File("lib"));
    fs::create_directories(folder.File("session"));
    fs::permissions(folder.File("session"), fs::perms::owner_all);
    folder.Write("bindery.txt", Station("ABFRONTDESK"));
}

// Starts the copy headless with the folder's session, Windows directory and
// bindery, none of the caller's own W16_ and NWNET_ settings, and `extra`
// ("NAME=value") on top; its stderr goes to `errorFd`, or nowhere when -1.
inline pid_t StartProgramCopy(const TempFolder& folder, const std::vector<std::string>& extra, int errorFd = -1) {
    std::vector<std::string> env = Environment();
    std::erase_if(
        env, [](const std::string& entry) { return entry.rfind("W16_", 0) == 0 || entry.rfind("NWNET_", 0) == 0; });
    env.push_back("W16_DISPLAY=headless");
    env.push_back("W16_SESSION=" + folder.File("session"));
    env.push_back("W16_WINDIR=" + folder.File("windows"));
    env.push_back("NWNET_BINDERY=" + folder.File("bindery.txt"));
    env.insert(env.end(), extra.begin(), extra.end());
    const pid_t pid = Spawn(folder.File("bin/txrem"), env, errorFd >= 0 ? errorFd : kDiscardStderr);
    EXPECT_GT(pid, 0);
    return pid;
}

}  // namespace txrtest
