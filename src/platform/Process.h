// Starting other programs without a shell, and watching them without blocking for long.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The full path of the executable name found on PATH, or empty when there is none.
[[nodiscard]] std::string FindOnPath(const std::string& name);

/// Starts argv[0] (looked up on PATH) with the arguments argv, each passed as one argument and
/// never through a shell, in a session of its own (so that a signal meant for this program's
/// terminal does not reach it). Returns the process id, or -1 with *error set to an errno value.
/// The caller waits for it with WaitForExit, which also sees to it that it never stays a zombie.
[[nodiscard]] int StartProcess(const std::vector<std::string>& argv, int* error);

/// Starts argv as StartProcess does and leaves it to run on its own: nothing waits for it, and
/// it is reaped the moment it ends. Returns 0, or an errno value when it could not be started.
[[nodiscard]] int StartDetachedProcess(const std::vector<std::string>& argv);

/// Waits at most timeoutMs for the process pid (from StartProcess) to end, calling idle between
/// short polls. Returns its exit code (128 + the signal when a signal ended it), or nothing when
/// it is still running; a background thread then waits for its end, so that it never stays a
/// zombie.
[[nodiscard]] std::optional<int> WaitForExit(int pid, int timeoutMs,
                                             const std::function<void()>& idle);

/// What RunForOutput saw.
struct ProgramOutput {
    /// The exit code, or -1 when the program could not be started or did not end in time.
    int exitCode = -1;
    /// What the program wrote to its standard output.
    std::string text;
};

/// Runs argv (as StartProcess does) and collects its standard output until it ends, waiting at
/// most timeoutMs and calling idle between short polls. A program still running then is left to
/// end on its own (and is reaped in the background).
[[nodiscard]] ProgramOutput RunForOutput(const std::vector<std::string>& argv, int timeoutMs,
                                         const std::function<void()>& idle);

}  // namespace platform
