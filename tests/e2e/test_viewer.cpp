// The viewer stand-in as the program starts it: one argument, one printed
// line, one logged line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace {

constexpr const char* kExample =
    "00031A2B3C4D00A0B1C2D3E48138000003A101024512084512045414084E3108531F081D001000";

struct Outcome {
    int status;
    std::string out;
};

// Runs the viewer with `args` (already quoted for the shell) and the log.
Outcome RunViewer(const std::string& args, const std::string& log = "") {
    std::string cmd = (log.empty() ? std::string("env -u VIEWER_LOG ") : "VIEWER_LOG='" + log + "' ") +
                      "'" VIEWER_EXE "' " + args + " 2>&1";
    Outcome run{-1, ""};
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) run.out.append(chunk.data(), n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    txrtest::TempFolder folder_{"viewer-test"};
    const std::string dir_ = folder_.path();
};

TEST_F(ViewerTest, DecodesTheArgumentAndAppendsItToTheLog) {
    std::string log = dir_ + "/viewer.log";
    Outcome off = RunViewer(kExample, log);
    EXPECT_EQ(off.status, 0) << off.out;
    EXPECT_EQ(off.out, "viewer: network 1A2B3C4D node 00A0B1C2D3E4 audible indicator off\n");

    std::string on = kExample;
    on.replace(70, 2, "5D");
    Outcome run = RunViewer(on, log);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "viewer: network 1A2B3C4D node 00A0B1C2D3E4 audible indicator on\n");

    EXPECT_EQ(ReadFile(log), std::string(kExample) + "\n" + on + "\n");
}

TEST_F(ViewerTest, MalformedArgumentsSayWhyAndExit2) {
    std::string example = kExample;
    struct Case {
        std::string args;  // as the shell gets them
        std::string why;
    } cases[] = {
        {"", "one argument"},
        {example + " extra", "one argument"},
        {example.substr(0, 77), "length 77"},
        {example + "0", "length 79"},
        {"1" + example.substr(1), "0003"},
        {example.substr(0, 30) + "a" + example.substr(31), "character 30"},
        {example.substr(0, 30) + "G" + example.substr(31), "character 30"},
        {example.substr(0, 40) + "0" + example.substr(41), "first option"},
        {example.substr(0, 77) + "1", "second option"},
    };
    std::string log = dir_ + "/bad.log";
    for (const auto& c : cases) {
        Outcome run = RunViewer(c.args, log);
        EXPECT_EQ(run.status, 2) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.why), std::string::npos) << c.args << ": " << run.out;
    }
    EXPECT_EQ(access(log.c_str(), F_OK), -1) << "a malformed start must log nothing";
}

TEST_F(ViewerTest, ALogThatCannotBeWrittenIsReported) {
    Outcome run = RunViewer(kExample, dir_ + "/no-such-folder/viewer.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("cannot append"), std::string::npos) << run.out;
}

}  // namespace
