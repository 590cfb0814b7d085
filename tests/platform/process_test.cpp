// Starting programs, waiting for them without blocking for long, and never leaving a zombie.
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/JpegFixtures.h"

TEST(Process, AChildThatOutlivesTheWaitIsReapedWhenItEnds) {
    const platform::StartedProcess started = platform::StartProcess({"/bin/sh", "-c", "sleep 0.3"});
    ASSERT_TRUE(started.result.Ok()) << started.result.error;
    const int pid = started.pid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::WaitForExit(pid, 20, {}).result.reason, platform::Reason::TimedOut);
    // Once it has ended, it is gone: no zombie waits for a later send to reap it.
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        usleep(10000);
        gone = kill(pid, 0) != 0 && errno == ESRCH;
    }
    EXPECT_TRUE(gone);
}

TEST(Process, ADetachedChildIsReapedWhenItEnds) {
    fixtures::TempDir dir;
    const std::string pidFile = dir.File("pid");
    ASSERT_TRUE(
        platform::StartDetachedProcess({"/bin/sh", "-c", "echo $$ > \"$0\"", pidFile}).Ok());
    int pid = 0;
    for (int i = 0; i < 300 && pid == 0; ++i) {
        usleep(10000);
        const fixtures::Bytes text = fixtures::ReadFile(pidFile);
        if (!text.empty() && text.back() == '\n')
            pid = std::stoi(std::string(text.begin(), text.end()));
    }
    ASSERT_GT(pid, 0);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        usleep(10000);
        gone = kill(pid, 0) != 0 && errno == ESRCH;
    }
    EXPECT_TRUE(gone) << "no zombie waits for the next start to reap it";
    EXPECT_EQ(platform::StartDetachedProcess({"/no/such/program"}),
              (platform::Result{platform::Reason::CannotStart, ENOENT}));
}

TEST(Process, OutputIsCollectedAndArgumentsPassWhole) {
    const platform::ProgramOutput out = platform::RunForOutput(
        {"/bin/sh", "-c", "printf '%s|' \"$@\"; exit 3", "sh", "a b", "$HOME", "'", ""}, 5000, {});
    EXPECT_TRUE(out.end.result.Ok());
    EXPECT_EQ(out.end.exitCode, 3);
    EXPECT_EQ(out.text, "a b|$HOME|'||");
    EXPECT_EQ(platform::RunForOutput({"/no/such/program"}, 5000, {}).end.result,
              (platform::Result{platform::Reason::CannotStart, ENOENT}))
        << "a program that cannot start is told as such, not as an exit code";
}

// A program that does not end in time: RunForOutput returns while it still runs, tells that it
// did not end, and the program is reaped once it ends, never staying a zombie. (It waits for the
// file go, giving up after about ten seconds so that a call that waits for it fails, not hangs.)
TEST(Process, RunForOutputGivesUpOnAProgramThatDoesNotEnd) {
    fixtures::TempDir dir;
    const std::string pidFile = dir.File("pid");
    const std::string go = dir.File("go");
    int idles = 0;
    const platform::ProgramOutput out = platform::RunForOutput(
        {"/bin/sh", "-c",
         "echo $$ > \"$0\"; i=0; while [ ! -e \"$1\" ] && [ $i -lt 500 ]; do sleep 0.02; "
         "i=$((i + 1)); done",
         pidFile, go},
        200, [&] { ++idles; });
    EXPECT_EQ(out.end.result.reason, platform::Reason::TimedOut) << "not ended";
    EXPECT_GT(idles, 0) << "idle ran during the wait";
    int pid = 0;
    for (int i = 0; i < 300 && pid == 0; ++i) {
        const fixtures::Bytes text = fixtures::ReadFile(pidFile);
        if (!text.empty() && text.back() == '\n')
            pid = std::stoi(std::string(text.begin(), text.end()));
        else
            usleep(10000);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0) << "it cannot end before go exists: the call did not wait for it";
    ASSERT_TRUE(fixtures::WriteFile(go, {}));
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        usleep(10000);
        gone = kill(pid, 0) != 0 && errno == ESRCH;
    }
    EXPECT_TRUE(gone) << "reaped once it ended, not left a zombie";
}

// A started program gets the token made for its start as both launch variables, and never the
// ids this program was itself started with, which would hold the new window back.
TEST(Process, AStartedProgramGetsItsOwnLaunchTokenAndNeverOurs) {
    ASSERT_EQ(setenv("DESKTOP_STARTUP_ID", "ours_TIME1", 1), 0);
    ASSERT_EQ(setenv("XDG_ACTIVATION_TOKEN", "ours", 1), 0);
    fixtures::TempDir dir;
    struct Row {
        std::string token;
        std::string seen;
    };
    int run = 0;
    for (const Row& row : {Row{"", "unset unset\n"}, Row{"vantoro-1-host-mail-1_TIME77",
                                                         "vantoro-1-host-mail-1_TIME77 "
                                                         "vantoro-1-host-mail-1_TIME77\n"}}) {
        const std::string file = dir.File("seen-" + std::to_string(++run));
        const platform::StartedProcess started = platform::StartProcess(
            {"/bin/sh", "-c",
             "echo \"${DESKTOP_STARTUP_ID-unset} ${XDG_ACTIVATION_TOKEN-unset}\" > \"$0\"", file},
            row.token);
        ASSERT_TRUE(started.result.Ok());
        ASSERT_TRUE(platform::WaitForExit(started.pid, 5000, {}).result.Ok());
        const fixtures::Bytes seen = fixtures::ReadFile(file);
        EXPECT_EQ(std::string(seen.begin(), seen.end()), row.seen) << "token " << row.token;
    }
    unsetenv("DESKTOP_STARTUP_ID");
    unsetenv("XDG_ACTIVATION_TOKEN");
}
