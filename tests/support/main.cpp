// The main of the test programs that run the platform in-process: after
// every test the platform is as a new process finds it, so a test program
// run on its own passes as it does under CTest, one process a test.
#include <gtest/gtest.h>

#include "w16/testing.h"

namespace {

class FreshPlatform final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { w16::testing::ResetPlatform(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatform);
    return RUN_ALL_TESTS();
}
