// The program's own work on the headless platform: the refresh of the list
// from a bindery file, a floor that does the same work with plain C++, and
// the launch of the viewer. One task runs for the whole binary; each
// benchmark runs its loop on the task's thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/test_driver.h"
#include "bindery_gen.h"
#include "txr.h"

namespace fs = std::filesystem;

namespace {

struct BenchWorld {
    std::string folder;
    std::string emptyPath;  // a PATH with no viewer.exe on it
    std::map<int, std::string> binderies;
    std::unique_ptr<w16::testing::Task> task;

    const std::string& Bindery(int n) {
        auto it = binderies.find(n);
        if (it == binderies.end()) {
            std::string path = folder + "/bindery-" + std::to_string(n) + ".txt";
            txrbench::WriteBindery(path, n);
            it = binderies.emplace(n, path).first;
        }
        return it->second;
    }
    void UseBindery(int n) { setenv("NWNET_BINDERY", Bindery(n).c_str(), 1); }
};

BenchWorld* world = nullptr;

constexpr int kSizes[] = {0, 8, 9, 64, 512, 2728};

void CheckListed(benchmark::State& state, int n) {
    if (wRemoteCount != n) state.SkipWithError("the refresh did not list every station");
}

void BM_Refresh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world->UseBindery(n);
    world->task->Call([&] {
        BuildViewServerList();  // the table at its final size, as a running program has it
        for (auto _ : state) BuildViewServerList();
        CheckListed(state, n);
        if (SendMessage(hWndClient, LB_GETCOUNT, 0, 0L) != n) state.SkipWithError("list box count differs");
    });
    state.SetItemsProcessed(state.iterations() * n);
}

// The floor: the same lines, in the same order, with the same widest
// extent, made as plainly as the work allows: one read() of the file, a
// pointer scan over it, fixed records, an upper-case hex table, pointers
// sorted, and each line still measured with GetTabbedTextExtent. Checked at
// start against the program's lines and extent, so it cannot do less.
constexpr size_t kLineBytes = 40;  // 13 name characters, two tabs, 20 digits, NUL

// The file's bytes, by one read() into a buffer kept from the last call.
struct FileBytes {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
    const char* data() const { return bytes.get(); }
};

bool FloorRead(const std::string& path, FileBytes& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    fstat(fd, &st);
    const size_t wanted = static_cast<size_t>(st.st_size) + 1;
    if (file.capacity < wanted) {
        file.bytes = std::make_unique_for_overwrite<char[]>(wanted);
        file.capacity = wanted;
    }
    const ssize_t got = read(fd, file.bytes.get(), file.capacity);
    close(fd);
    file.size = got > 0 ? static_cast<size_t>(got) : 0;
    return true;
}

struct FloorWork {
    FileBytes file;
    std::vector<std::array<char, kLineBytes>> lines = std::vector<std::array<char, kLineBytes>>(MAX_STATIONS);
    std::vector<const char*> sorted = std::vector<const char*>(MAX_STATIONS);
    size_t count = 0;
    WORD widest = 0;
};

constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    const char* digits = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) pairs[b] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}
constexpr auto kHexPairs = MakeHexPairs();

constexpr std::array<int8_t, 256> MakeHexValues() {
    std::array<int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<int8_t>(c);
    for (int c = 0; c < 6; ++c) values['A' + c] = values['a' + c] = static_cast<int8_t>(10 + c);
    return values;
}
constexpr auto kHexValues = MakeHexValues();

// Lines of the stations the program lists, in file order, into `work.lines`.
void FloorScan(FloorWork& work) {
    const char* at = work.file.data();
    const char* const end = at + work.file.size;
    work.count = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
        if (!lineEnd) lineEnd = end;
        const char* p = at;
        at = lineEnd + 1;
        while (p < lineEnd && blank(*p)) ++p;
        if (p == lineEnd || *p == '#') continue;
        const char* name = p;
        while (p < lineEnd && !blank(*p)) ++p;
        const size_t nameLength = p - name;
        while (p < lineEnd && blank(*p)) ++p;
        if (lineEnd - p < 4 || std::memcmp(p, "0458", 4) != 0) continue;
        p += 4;
        while (p < lineEnd && blank(*p)) ++p;
        const char* hex = p;
        while (p < lineEnd && !blank(*p) && *p != '\r') ++p;
        if (p == hex) continue;  // no address: not listed
#if TXR_EDITION == TXR_CORVALE
        if (name[0] == 'S') continue;
#endif
        if (work.count == MAX_STATIONS) break;
        char* out = work.lines[work.count++].data();
        const size_t shown = nameLength > 2 ? std::min<size_t>(nameLength - 2, 13) : 0;
        std::memcpy(out, name + 2, shown);
        out += shown;
        *out++ = '\t';
        const size_t given = static_cast<size_t>(p - hex) / 2;
        for (size_t b = 0; b < 10; ++b) {
            const int byte = b < given ? kHexValues[static_cast<unsigned char>(hex[2 * b])] << 4 |
                                             kHexValues[static_cast<unsigned char>(hex[2 * b + 1])]
                                       : 0;
            std::memcpy(out, kHexPairs[static_cast<unsigned char>(byte)].data(), 2);
            out += 2;
            if (b == 3) *out++ = '\t';
        }
        *out = '\0';
    }
}

// The list box's order: without regard to case, other characters before
// digits before letters.
constexpr std::array<uint16_t, 256> kOrder = [] {
    std::array<uint16_t, 256> keys{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') keys[c] = static_cast<uint16_t>(0x100 + c);
        else if (c >= 'a' && c <= 'z') keys[c] = static_cast<uint16_t>(0x200 + c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') keys[c] = static_cast<uint16_t>(0x200 + c);
        else keys[c] = static_cast<uint16_t>(c);
    }
    return keys;
}();

bool Before(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ka = kOrder[static_cast<unsigned char>(*a)], kb = kOrder[static_cast<unsigned char>(*b)];
        if (ka != kb || *a == '\0') return ka < kb;
    }
}

void FloorRefresh(const std::string& path, FloorWork& work, HDC dc, const int* tabs) {
    if (!FloorRead(path, work.file)) return;
    FloorScan(work);
    for (size_t i = 0; i < work.count; ++i) work.sorted[i] = work.lines[i].data();
    std::stable_sort(work.sorted.begin(), work.sorted.begin() + work.count, Before);
    WORD widest = 0;
    for (size_t i = 0; i < work.count; ++i) {
        const char* line = work.sorted[i];
        widest = std::max<WORD>(widest, LOWORD(GetTabbedTextExtent(dc, line, (int)std::strlen(line), 2, tabs)));
    }
    work.widest = widest;
}

void BM_Floor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = world->Bindery(n);
    world->task->Call([&] {
        const int tabs[2] = {wHeaderTabStops[0], wHeaderTabStops[1]};
        FloorWork work;
        HDC dc = GetDC(MainhWnd);
        for (auto _ : state) {
            FloorRefresh(path, work, dc, tabs);
            benchmark::DoNotOptimize(work.widest);
        }
        ReleaseDC(MainhWnd, dc);
        if (work.count != static_cast<size_t>(n)) state.SkipWithError("the floor read a different number of stations");
    });
    state.SetItemsProcessed(state.iterations() * n);
}

std::vector<std::string> ListLines() {
    std::vector<std::string> lines;
    const int count = (int)SendMessage(hWndClient, LB_GETCOUNT, 0, 0L);
    char text[256];
    for (int i = 0; i < count; ++i) {
        SendMessage(hWndClient, LB_GETTEXT, (WPARAM)i, LPARAM_PTR(text));
        lines.emplace_back(text);
    }
    return lines;
}

// The floor and the program give the same lines in the same order and the
// same extent, for every size; otherwise the table would compare unlike work.
bool CheckFloor() {
    bool same = true;
    world->task->Call([&] {
        const int tabs[2] = {wHeaderTabStops[0], wHeaderTabStops[1]};
        HDC dc = GetDC(MainhWnd);
        WORD extent = wExtent;  // never shrinks, so the sizes go up
        for (int n : kSizes) {
            world->UseBindery(n);
            BuildViewServerList();
            FloorWork work;
            FloorRefresh(world->Bindery(n), work, dc, tabs);
            std::vector<std::string> floor(work.sorted.begin(), work.sorted.begin() + work.count);
            if (work.count > 0) extent = std::max<WORD>(extent, work.widest + AveCharWidth);
            if (ListLines() != floor || wExtent != extent) {
                std::fprintf(stderr, "bench: the floor differs from the program at N=%d (%zu lines, extent %u against %u)\n",
                             n, work.count, extent, wExtent);
                same = false;
            }
        }
        ReleaseDC(MainhWnd, dc);
    });
    return same;
}

// The list box's part of a refresh: N lines, in table order, into the sorted
// list with their item data, redraw off.
void BM_Insert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FloorWork work;
    FloorRead(world->Bindery(n), work.file);
    FloorScan(work);
    world->task->Call([&] {
        for (auto _ : state) {
            SendMessage(hWndClient, WM_SETREDRAW, FALSE, 0L);
            SendMessage(hWndClient, LB_RESETCONTENT, 0, 0L);
            for (size_t i = 0; i < work.count; ++i) {
                const int pos = (int)SendMessage(hWndClient, LB_ADDSTRING, 0, LPARAM_PTR(work.lines[i].data()));
                SendMessage(hWndClient, LB_SETITEMDATA, (WPARAM)pos, (LPARAM)i);
            }
            SendMessage(hWndClient, WM_SETREDRAW, TRUE, 0L);
        }
        if (SendMessage(hWndClient, LB_GETCOUNT, 0, 0L) != n) state.SkipWithError("list box count differs");
    });
    state.SetItemsProcessed(state.iterations() * n);
}

// Its floor: each line copied into a record of its own, item data beside it,
// and the record's pointer put in place in a sorted array.
struct SortedLines {
    struct Record {
        DWORD data;
        char text[kLineBytes];
    };
    std::vector<Record> records = std::vector<Record>(MAX_STATIONS);
    std::vector<Record*> order;
    void Insert(const char* line, DWORD data) {
        Record* record = &records[order.size()];
        record->data = data;
        std::strcpy(record->text, line);
        const auto at = std::upper_bound(order.begin(), order.end(), record,
                                         [](const Record* a, const Record* b) { return Before(a->text, b->text); });
        order.insert(at, record);
    }
};

void BM_InsertFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FloorWork work;
    FloorRead(world->Bindery(n), work.file);
    FloorScan(work);
    SortedLines sorted;
    sorted.order.reserve(MAX_STATIONS);
    for (auto _ : state) {
        sorted.order.clear();
        for (size_t i = 0; i < work.count; ++i) sorted.Insert(work.lines[i].data(), (DWORD)i);
        benchmark::DoNotOptimize(sorted.order.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

bool CheckInsertFloor() {
    bool same = true;
    for (int n : kSizes) {
        FloorWork work;
        FloorRead(world->Bindery(n), work.file);
        FloorScan(work);
        SortedLines sorted;
        for (size_t i = 0; i < work.count; ++i) sorted.Insert(work.lines[i].data(), (DWORD)i);
        world->task->Call([&] {
            SendMessage(hWndClient, LB_RESETCONTENT, 0, 0L);
            for (size_t i = 0; i < work.count; ++i) {
                const int pos = (int)SendMessage(hWndClient, LB_ADDSTRING, 0, LPARAM_PTR(work.lines[i].data()));
                SendMessage(hWndClient, LB_SETITEMDATA, (WPARAM)pos, (LPARAM)i);
            }
            const std::vector<std::string> lines = ListLines();
            for (size_t i = 0; i < sorted.order.size(); ++i) {
                if (i >= lines.size() || lines[i] != sorted.order[i]->text ||
                    (DWORD)SendMessage(hWndClient, LB_GETITEMDATA, (WPARAM)i, 0L) != sorted.order[i]->data)
                    same = false;
            }
            if (lines.size() != sorted.order.size()) same = false;
        });
        if (!same) {
            std::fprintf(stderr, "bench: the insert floor differs from the list box at N=%d\n", n);
            return false;
        }
    }
    return true;
}

// ViewRemoteStation with no viewer.exe to be found: everything up to the
// WinExec call, which then fails at once.
void BM_LaunchToWinExec(benchmark::State& state) {
    world->UseBindery(64);
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", world->emptyPath.c_str(), 1);
    world->task->Call([&] {
        BuildViewServerList();
        SendMessage(hWndClient, LB_SETCURSEL, 10, 0L);
        for (auto _ : state) ViewRemoteStation();
    });
    setenv("PATH", savedPath.c_str(), 1);
}

// The start of the real viewer process on its own (WinExec returns once
// the child is spawned; it does not wait for it).
void BM_WinExecViewer(benchmark::State& state) {
    const std::string viewerDir = TXR_BUILD_DIR "/corvale";
    if (!fs::exists(viewerDir + "/viewer.exe")) {
        state.SkipWithError("no viewer.exe in the build folder");
        return;
    }
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", viewerDir.c_str(), 1);
    // The viewer prints a line per start; keep it out of the table.
    fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    UINT failed = 0;
    world->task->Call([&] {
        const char* line = "viewer.exe 000300001A2B0000C04E129F8138000003A101024512084512045414084E3108531F0840001000";
        for (auto _ : state) {
            if (WinExec(line, SW_SHOWNORMAL) < 32) ++failed;
        }
    });
    dup2(savedOut, 1);
    close(savedOut);
    setenv("PATH", savedPath.c_str(), 1);
    if (failed) state.SkipWithError("WinExec failed");
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/txr-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    BenchWorld w;
    w.folder = pattern;
    w.emptyPath = w.folder + "/empty-bin";
    fs::create_directories(w.emptyPath);
    fs::create_directories(w.folder + "/windows");
    setenv("W16_WINDIR", (w.folder + "/windows").c_str(), 1);
    world = &w;

    for (int n : kSizes) {
        benchmark::RegisterBenchmark("refresh", BM_Refresh)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("floor", BM_Floor)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
    for (int n : {64, 2728}) {
        benchmark::RegisterBenchmark("insert", BM_Insert)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("insert_floor", BM_InsertFloor)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("launch_to_winexec", BM_LaunchToWinExec)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("winexec_viewer", BM_WinExecViewer)->UseRealTime()->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    w16::testing::TaskOptions options;
    options.programPath = w.folder + "/txrem";
    w.task = std::make_unique<w16::testing::Task>(WinMain, options);
    w.task->Start();
    if (!CheckFloor() || !CheckInsertFloor()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.task.reset();
    world = nullptr;
    fs::remove_all(w.folder);
    return 0;
}
