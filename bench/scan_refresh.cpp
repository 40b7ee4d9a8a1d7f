// scan_refresh RUNS: times the program's refresh calls through NWNETAPI, on
// whichever bindery the environment names (NWNET_BINDERY, or NWNET_CONFIG's
// file or directory server): ScanBinderyObject("*", 0458) from -1 to its
// end, and ReadPropertyValue of NET_ADDRESS for each object, as the program's
// refresh makes them. Prints "key value" lines: objects, and the median and
// fastest scan in microseconds.
#include <nwnetapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int Refresh() {
    int32_t id = -1;
    char name[90];
    uint16_t type;
    uint8_t junk, buffer[128];
    int listed = 0;
    while (ScanBinderyObject("*", 0x0458, &id, name, &type, &junk, &junk, &junk) == 0)
        if (ReadPropertyValue(name, 0x0458, "NET_ADDRESS", 1, buffer, &junk, &junk) == 0) ++listed;
    return listed;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: scan_refresh RUNS\n");
        return 2;
    }
    const int objects = Refresh();  // the first: a directory's copy is made
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        if (Refresh() != objects) {
            std::fprintf(stderr, "scan_refresh: the bindery changed while it was timed\n");
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("objects %d\nscan_us_median %.2f\nscan_us_min %.2f\n", objects, times[times.size() / 2], times[0]);
    return 0;
}
