// The program's own work on the headless platform: the refresh of the list
// from a bindery file, a floor that does the same work with plain C++, and
// the launch of the viewer. One task runs for the whole binary; each
// benchmark runs its loop on the task's thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "w16/testing.h"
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

// The same lines made the plain way: read and parse the file, keep the
// stations the program keeps, format with snprintf, sort, and measure each
// line with the platform's text code.
struct FloorStation {
    std::string name;
    unsigned char addr[10];
};

std::vector<FloorStation> ReadStations(const std::string& path) {
    std::vector<FloorStation> stations;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        std::string name, type, hex;
        if (!(fields >> name >> type)) continue;
        if (type != "0458" || !(fields >> hex) || hex.size() < 20) continue;
#if TXR_EDITION == TXR_CORVALE
        if (name[0] == 'S') continue;
#endif
        FloorStation s;
        s.name = name.size() > 2 ? name.substr(2, 13) : std::string();
        for (int b = 0; b < 10; ++b) s.addr[b] = static_cast<unsigned char>(std::stoul(hex.substr(b * 2, 2), nullptr, 16));
        stations.push_back(std::move(s));
        if (stations.size() == MAX_STATIONS) break;
    }
    return stations;
}

void BM_Floor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = world->Bindery(n);
    world->task->Call([&] {
        int tabs[2] = {wHeaderTabStops[0], wHeaderTabStops[1]};
        size_t lines = 0;
        for (auto _ : state) {
            std::vector<FloorStation> stations = ReadStations(path);
            std::vector<std::string> text;
            text.reserve(stations.size());
            char buffer[128];
            for (const auto& s : stations) {
                const unsigned char* a = s.addr;
                std::snprintf(buffer, sizeof buffer, "%s\t%02X%02X%02X%02X\t%02X%02X%02X%02X%02X%02X", s.name.c_str(),
                              a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
                text.emplace_back(buffer);
            }
            std::sort(text.begin(), text.end());
            HDC dc = GetDC(MainhWnd);
            WORD widest = 0;
            for (const auto& t : text)
                widest = std::max<WORD>(widest, LOWORD(GetTabbedTextExtent(dc, t.c_str(), (int)t.size(), 2, tabs)));
            ReleaseDC(MainhWnd, dc);
            benchmark::DoNotOptimize(widest);
            lines = text.size();
        }
        if (lines != static_cast<size_t>(n)) state.SkipWithError("the floor read a different number of stations");
    });
    state.SetItemsProcessed(state.iterations() * n);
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
    benchmark::RegisterBenchmark("launch_to_winexec", BM_LaunchToWinExec)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("winexec_viewer", BM_WinExecViewer)->UseRealTime()->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    w16::testing::TaskOptions options;
    options.programPath = w.folder + "/txrem";
    w.task = std::make_unique<w16::testing::Task>(WinMain, options);
    w.task->Start();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.task.reset();
    world = nullptr;
    fs::remove_all(w.folder);
    return 0;
}
