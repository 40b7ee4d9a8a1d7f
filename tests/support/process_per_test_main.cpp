// The main of the client library's tests. The library reads its
// configuration and keeps its copy of the directory once per process, as
// NWNETAPI does on Windows, so every test needs a process of its own: run on
// its own, the program starts itself once for each test, as CTest does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool one = std::getenv("TXR_TEST_CHILD") != nullptr;
    if (one || GTEST_FLAG_GET(filter) != "*" || GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    std::vector<std::string> names;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // Which tests run is settled only inside RUN_ALL_TESTS: here every test
    // but the disabled ones, as an unfiltered run has it.
    auto disabled = [](const char* name) { return std::string(name).rfind("DISABLED_", 0) == 0; };
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        if (disabled(suite.name())) continue;
        for (int t = 0; t < suite.total_test_count(); ++t)
            if (!disabled(suite.GetTestInfo(t)->name()))
                names.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
    }
    if (names.empty()) {
        std::fprintf(stderr, "no test to run\n");
        return 1;
    }
    const std::vector<std::string> env = txrtest::EnvironmentWith({{"TXR_TEST_CHILD", "1"}});
    int passed = 0, failed = 0;
    for (const std::string& name : names) {
        const pid_t pid = txrtest::Spawn({"/proc/self/exe", "--gtest_filter=" + name}, env);
        if (pid > 0 && txrtest::WaitFor(pid) == 0)
            ++passed;
        else
            ++failed, std::fprintf(stderr, "FAILED: %s\n", name.c_str());
    }
    std::printf("%d passed, %d failed, each in a process of its own\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
