// Starting other programs without a shell, and watching them without blocking for long.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace platform {

/// The full path of the executable name found on PATH, or empty when there is none.
[[nodiscard]] std::string FindOnPath(const std::string& name);

/// A program that StartProcess started, or, without one, the reason.
struct [[nodiscard]] StartedProcess {
    /// The process id; 0 when nothing was started.
    int pid = 0;
    /// Ok, or CannotStart with the errno.
    Result result;
};

/// Starts argv[0] (looked up on PATH) with the arguments argv, each passed as one argument and
/// never through a shell, in a session of its own (so that a signal meant for this program's
/// terminal does not reach it). The caller waits for it with WaitForExit, which also sees to it
/// that it never stays a zombie. The program gets activationToken, the desktop's permission to
/// bring its window to the front with the focus, as XDG_ACTIVATION_TOKEN and as
/// DESKTOP_STARTUP_ID; without one it gets neither, whatever this program's environment holds.
[[nodiscard]] StartedProcess StartProcess(const std::vector<std::string>& argv,
                                          const std::string& activationToken = {});

/// Starts argv as StartProcess does and leaves it to run on its own: nothing waits for it, and
/// it is reaped the moment it ends. Ok, or CannotStart with the errno.
[[nodiscard]] Result StartDetachedProcess(const std::vector<std::string>& argv,
                                          const std::string& activationToken = {});

/// How a started program ended, as far as a wait saw.
struct [[nodiscard]] ProgramEnd {
    /// Ok when it ended; TimedOut when it was still running at the deadline (a background thread
    /// then waits for its end, so that it never stays a zombie); CannotWait with the errno when
    /// it could not be waited for; CannotStart with the errno when RunForOutput could not start
    /// it.
    Result result;
    /// Its exit code when it ended (128 + the signal when a signal ended it).
    int exitCode = 0;
};

/// Waits at most timeoutMs for the process pid (from StartProcess) to end, calling idle between
/// short polls.
[[nodiscard]] ProgramEnd WaitForExit(int pid, int timeoutMs, const std::function<void()>& idle);

/// What RunForOutput saw.
struct [[nodiscard]] ProgramOutput {
    /// How the program ended, as WaitForExit tells it.
    ProgramEnd end;
    /// What the program wrote to its standard output.
    std::string text;
};

/// Runs argv (as StartProcess does) and collects its standard output until it ends, waiting at
/// most timeoutMs and calling idle between short polls. A program still running then is left to
/// end on its own (and is reaped in the background).
[[nodiscard]] ProgramOutput RunForOutput(const std::vector<std::string>& argv, int timeoutMs,
                                         const std::function<void()>& idle);

}  // namespace platform
