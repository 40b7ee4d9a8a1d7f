// Shared helpers of the program tests: a temporary folder, bindery files,
// and reading the station table the way the program does.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "txr.h"
#include "../../win16/kernel/kernel_internal.h"

namespace txrtest {

inline bool IsCorvale() { return TXR_EDITION == TXR_CORVALE; }

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/txr-test-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() {
        if (!path_.empty()) (void)std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::string p = File(name);
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
};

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
