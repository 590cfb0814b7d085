/*
 * Starts programs with posix_spawnp from an argument vector. Each child runs in a new session,
 * with this program's launch variables replaced by the given token. Spawn is the single start
 * path. StartProcess returns the pid for WaitForExit, and StartDetachedProcess hands the pid to a
 * detached reaping thread. RunForOutput connects the child's standard output to a pipe and reads
 * it until end-of-file or the deadline. It then waits for the exit in the time that is left.
 * WaitForExit polls, and on a timeout it passes the child to a reaping thread.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/Environment.h"
#include "platform/SplitList.h"

// This is the POSIX process environment, which ChildEnvironment copies.
extern char** environ;

namespace platform {

namespace {

// A status from waitpid without WUNTRACED: the program either exited or a signal ended it.
int ExitCode(int status) {
    // For example, a child killed by SIGKILL (9) reports 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A child that outlives the wait (a mail program started cold lives as long as the user keeps
// it open) is reaped by a thread of its own the moment it ends.
void ReapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        // The wait is repeated only when a signal interrupts it; it ends once the child is reaped,
        // or on any other error.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// This program's environment for a child, with the desktop's launch variables replaced: a token
// made for this start, or none. An id from this program's own launch must never reach another
// program, which would then be taken for this program's late window and held back.
std::vector<std::string> ChildEnvironment(const std::string& activationToken) {
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        if (setting.rfind("XDG_ACTIVATION_TOKEN=", 0) != 0 &&
            setting.rfind("DESKTOP_STARTUP_ID=", 0) != 0) {
            settings.push_back(setting);
        }
    }
    if (!activationToken.empty()) {
        settings.push_back("XDG_ACTIVATION_TOKEN=" + activationToken);
        settings.push_back("DESKTOP_STARTUP_ID=" + activationToken);
    }
    return settings;
}

StartedProcess Spawn(const std::vector<std::string>& argv, int outputFd,
                     const std::string& activationToken) {
    if (argv.empty())
        return {0, SystemFailure(Reason::CannotStart, EINVAL)};
    std::vector<std::string> settings = ChildEnvironment(activationToken);
    std::vector<char*> environment;
    // settings must outlive posix_spawnp, because environment points into its strings.
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe's own ends are close-on-exec, but this dup2 copy is not, so the child keeps the
    // write end as its standard output.
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int result =
        posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (result != 0)
        return {0, SystemFailure(Reason::CannotStart, result)};
    return {pid, {}};
}

}  // namespace

std::string FindOnPath(const std::string& name) {
    // A name containing "/" is checked as a path and is never searched for on PATH.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : "";
    for (const std::string& folder :
         SplitList(EnvironmentValue("PATH", "/usr/local/bin:/usr/bin:/bin"), ':')) {
        // An empty entry means the current folder.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat st {};
        // The regular-file test stops a directory, which also has execute permission, from
        // matching.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

StartedProcess StartProcess(const std::vector<std::string>& argv,
                            const std::string& activationToken) {
    return Spawn(argv, -1, activationToken);
}

Result StartDetachedProcess(const std::vector<std::string>& argv,
                            const std::string& activationToken) {
    const StartedProcess started = Spawn(argv, -1, activationToken);
    // A reaper is started only for a real child; waitpid with pid 0 would wait on the whole
    // process group.
    if (started.result.Ok())
        ReapInBackground(started.pid);
    return started.result;
}

ProgramEnd WaitForExit(int pid, int timeoutMs, const std::function<void()>& idle) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return {{}, ExitCode(status)};
        if (done < 0)
            return {SystemFailure(Reason::CannotWait, errno)};
        // The deadline is checked after waitpid, so a timeout of 0 still reports a child that has
        // already ended.
        if (std::chrono::steady_clock::now() >= deadline) {
            ReapInBackground(pid);
            return {{Reason::TimedOut}};
        }
        if (idle)
            idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ProgramOutput RunForOutput(const std::vector<std::string>& argv, int timeoutMs,
                           const std::function<void()>& idle) {
    ProgramOutput output;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of this child and out of any other program started
    // meanwhile.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        output.end.result = SystemFailure(Reason::CannotStart, errno);
        return output;
    }
    const StartedProcess started = Spawn(argv, fds[1], {});
    // The parent's write end must be closed, or read would never return 0 after the child closes
    // its output.
    close(fds[1]);
    if (!started.result.Ok()) {
        close(fds[0]);
        output.end.result = started.result;
        return output;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool open = true;
    while (open && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // poll waits at most 10 ms; idle runs only when no output came in that time.
        if (poll(&p, 1, 10) > 0) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0)
                output.text.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                open = false;
        } else if (idle) {
            idle();
        }
    }
    // A child that writes after this point meets a pipe with no reader.
    close(fds[0]);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The remaining time is clamped at 0. For example, a 5000 ms timeout with 4970 ms spent
    // reading leaves 30 ms. Past the deadline, WaitForExit checks once and then reaps in the
    // background.
    output.end = WaitForExit(started.pid, std::max(0, static_cast<int>(left.count())), idle);
    return output;
}

}  // namespace platform
