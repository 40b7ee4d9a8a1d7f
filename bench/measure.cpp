// Process measurements of a whole edition, for bench/run:
//   txr_measure startup RUNS PROGRAM   wall time from spawn to exit (median, min), the
//                                      environment's W16_SCRIPT ending the run at once
//   txr_measure idle SECONDS PROGRAM   CPU seconds the running program uses over SECONDS
//                                      of real time, after it has settled
//   txr_measure server-idle SECONDS SERVERPID PROGRAM
//                                      CPU seconds the process SERVERPID (an X server) uses
//                                      over SECONDS alone, then over SECONDS beside the
//                                      running program after it has settled, and the program's
//   txr_measure peak PROGRAM           peak resident memory of one run
//   txr_measure rss-after SECONDS PROGRAM   resident memory after SECONDS of a run
//                                      that does not end by itself, and its peak
// Each prints one "key value" line per figure. The idle CPU and the memory
// after SECONDS are summed over the program's whole process tree: a peer
// that starts helper processes pays for them too, and for those that ended
// and were waited for within the period.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The program's own messages (a script that ends while it runs) would clutter
// the table; its stdout and stderr go to /dev/null.
pid_t Spawn(const char* program) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A process group of its own, so that its whole tree can be ended.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed = posix_spawn(&pid, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::perror(program);
        std::exit(1);
    }
    return pid;
}

int WaitFor(pid_t pid, rusage* usage) {
    int status = 0;
    while (wait4(pid, &status, 0, usage) < 0) {}
    return status;
}

// What /proc says of one live process's CPU time: each thread's schedstat
// nanoseconds (exact, but a thread that ends takes its figure with it), and
// utime + stime in clock ticks (coarse, but it keeps what ended threads used).
struct ProcessCpu {
    std::map<pid_t, unsigned long long> threadNs;
    double tickSeconds = 0;
    double reapedSeconds = 0;  // the children it has waited for
};

// Fields 14 to 17 of /proc/PID/stat in seconds: utime, stime, cutime, cstime.
bool StatSeconds(pid_t pid, double* own, double* reaped) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    unsigned long long ticks[4] = {};
    for (int i = 3; i <= 17 && fields >> f; ++i)
        if (i >= 14) ticks[i - 14] = std::stoull(f);
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    *own = static_cast<double>(ticks[0] + ticks[1]) / tick;
    *reaped = static_cast<double>(ticks[2] + ticks[3]) / tick;
    return true;
}

std::optional<ProcessCpu> ReadProcessCpu(pid_t pid) {
    ProcessCpu cpu;
    if (!StatSeconds(pid, &cpu.tickSeconds, &cpu.reapedSeconds)) return std::nullopt;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream sched(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (sched >> ns) cpu.threadNs[std::stoi(task.path().filename().string())] = ns;
    }
    return cpu;
}

// The process and every process below it, from the parents /proc gives.
std::vector<pid_t> ProcessTree(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = all.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(all.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        if (fields >> state >> parent) parents.emplace_back(std::stoi(name), parent);
    }
    std::vector<pid_t> tree{root};
    for (size_t at = 0; at < tree.size(); ++at)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[at]) tree.push_back(pid);
    return tree;
}

// Ends the process group the program was started in, and waits for it.
void EndTree(pid_t pid, int signal) {
    kill(-pid, signal);
    rusage usage{};
    WaitFor(pid, &usage);
    kill(-pid, SIGKILL);
}

// The CPU time of a process tree at one moment, process by process.
using TreeCpu = std::map<pid_t, ProcessCpu>;

std::optional<TreeCpu> ReadTreeCpu(pid_t root) {
    TreeCpu tree;
    for (pid_t pid : ProcessTree(root)) {
        std::optional<ProcessCpu> cpu = ReadProcessCpu(pid);
        if (!cpu) {
            if (pid == root) return std::nullopt;
            continue;  // ended in the meantime
        }
        tree[pid] = std::move(*cpu);
    }
    return tree;
}

// What the tree used between two readings. Each process counts the larger
// of its threads' schedstat growth (threads that ended meanwhile lost) and
// its tick growth (which keeps them); a process that started meanwhile
// counts whole; what ended and was reaped counts through its parent.
double TreeCpuBetween(const TreeCpu& before, const TreeCpu& after) {
    double sum = 0;
    for (const auto& [pid, now] : after) {
        const auto was = before.find(pid);
        const ProcessCpu empty;
        const ProcessCpu& then = was == before.end() ? empty : was->second;
        unsigned long long ns = 0;
        for (const auto& [tid, threadNs] : now.threadNs) {
            const auto earlier = then.threadNs.find(tid);
            const unsigned long long base = earlier == then.threadNs.end() ? 0 : earlier->second;
            if (threadNs > base) ns += threadNs - base;
        }
        sum += std::max(static_cast<double>(ns) / 1e9, now.tickSeconds - then.tickSeconds);
        sum += std::max(0.0, now.reapedSeconds - then.reapedSeconds);
    }
    return sum;
}

int Startup(int runs, const char* program) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rusage usage{};
        WaitFor(Spawn(program), &usage);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("startup_ms_median %.2f\nstartup_ms_min %.2f\n", ms[ms.size() / 2], ms.front());
    return 0;
}

int Idle(double seconds, const char* program) {
    const pid_t pid = Spawn(program);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past start-up
    const std::optional<TreeCpu> before = ReadTreeCpu(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::optional<TreeCpu> after = ReadTreeCpu(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EndTree(pid, SIGKILL);
    if (!before || !after) {
        std::fprintf(stderr, "txr_measure: the program ended before the idle period was over\n");
        return 1;
    }
    const double used = TreeCpuBetween(*before, *after);
    std::printf("idle_cpu_seconds %.4f\nidle_wall_seconds %.1f\nidle_cpu_percent %.4f\n", used, wall,
                100.0 * used / wall);
    return 0;
}

// What the server costs while the program sits idle (its timer may still
// refresh): against the same period of the server alone, so that the
// server's own housekeeping is not put on the program.
int ServerIdle(double seconds, pid_t server, const char* program) {
    const auto period = std::chrono::duration<double>(seconds);
    const std::optional<TreeCpu> aloneBefore = ReadTreeCpu(server);
    std::this_thread::sleep_for(period);
    const std::optional<TreeCpu> aloneAfter = ReadTreeCpu(server);
    const pid_t pid = Spawn(program);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past start-up
    const std::optional<TreeCpu> serverBefore = ReadTreeCpu(server), deskBefore = ReadTreeCpu(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(period);
    const std::optional<TreeCpu> serverAfter = ReadTreeCpu(server), deskAfter = ReadTreeCpu(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EndTree(pid, SIGKILL);
    if (!aloneBefore || !aloneAfter || !serverBefore || !serverAfter) {
        std::fprintf(stderr, "txr_measure: the server %d is not running\n", static_cast<int>(server));
        return 1;
    }
    if (!deskBefore || !deskAfter) {
        std::fprintf(stderr, "txr_measure: the program ended before the idle period was over\n");
        return 1;
    }
    const double alone = TreeCpuBetween(*aloneBefore, *aloneAfter);
    const double beside = TreeCpuBetween(*serverBefore, *serverAfter);
    const double desk = TreeCpuBetween(*deskBefore, *deskAfter);
    std::printf(
        "server_alone_cpu_seconds %.4f\nserver_cpu_seconds %.4f\nserver_wall_seconds %.1f\n"
        "server_cpu_percent %.4f\nserver_alone_cpu_percent %.4f\ndesk_cpu_percent %.4f\n",
        alone, beside, wall, 100.0 * beside / wall, 100.0 * alone / seconds, 100.0 * desk / wall);
    return 0;
}

int Peak(const char* program) {
    rusage usage{};
    const int status = WaitFor(Spawn(program), &usage);
    std::printf("peak_rss_kib %ld\nexit_status %d\n", usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

long ResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kib = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kib;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return kib;
}

int RssAfter(double seconds, const char* program) {
    const pid_t pid = Spawn(program);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    long now = ResidentKib(pid);
    long processes = 0;
    if (now >= 0) {
        for (pid_t member : ProcessTree(pid)) {
            ++processes;
            if (member != pid) now += std::max(0L, ResidentKib(member));
        }
    }
    kill(-pid, SIGTERM);
    rusage usage{};
    WaitFor(pid, &usage);
    kill(-pid, SIGKILL);
    if (now < 0) {
        std::fprintf(stderr, "txr_measure: the program ended before %.0f s\n", seconds);
        return 1;
    }
    std::printf("rss_kib %ld\npeak_rss_kib %ld\nprocesses %ld\n", now, usage.ru_maxrss, processes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup" && argc == 4) return Startup(std::max(1, std::atoi(argv[2])), argv[3]);
    if (mode == "idle" && argc == 4) return Idle(std::atof(argv[2]), argv[3]);
    if (mode == "server-idle" && argc == 5)
        return ServerIdle(std::atof(argv[2]), static_cast<pid_t>(std::atoi(argv[3])), argv[4]);
    if (mode == "peak" && argc == 3) return Peak(argv[2]);
    if (mode == "rss-after" && argc == 4) return RssAfter(std::atof(argv[2]), argv[3]);
    std::fprintf(
        stderr,
        "usage: txr_measure startup RUNS PROGRAM | idle SECONDS PROGRAM | server-idle SECONDS SERVERPID PROGRAM |"
        " peak PROGRAM | rss-after SECONDS PROGRAM\n");
    return 2;
}
