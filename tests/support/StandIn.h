// Stand-in programs for tests: copies of support/stand-in.sh placed first on PATH, which record
// the arguments of each run. The end-to-end tests use the same script (support/stand_in.py).
#pragma once

#include <string>
#include <vector>

#include "support/JpegFixtures.h"

namespace fixtures {

/// A folder holding executable stand-ins; while it lives, PATH is that folder alone, so that
/// only stand-ins are found, or that folder before the system's PATH when keepSystemPath.
class StandInPath {
public:
    explicit StandInPath(bool keepSystemPath = false);
    ~StandInPath();
    /// Adds an executable name that records the arguments of each run, prints output and exits
    /// with exitCode.
    void Add(const std::string& name, int exitCode = 0, const std::string& output = "");
    /// Adds an executable name that runs the given /bin/sh script text.
    void AddScript(const std::string& name, const std::string& script);
    /// Removes the executable name.
    void Remove(const std::string& name);
    /// The arguments of the stand-in's last complete run (empty when it was not called).
    [[nodiscard]] std::vector<std::string> Arguments(const std::string& name) const;
    /// Waits up to two seconds for the stand-in to have been called; true when it was.
    [[nodiscard]] bool WaitForCall(const std::string& name) const;

private:
    /// The file of the stand-in name in which its run number run records its arguments.
    [[nodiscard]] std::string Run(const std::string& name, int run) const {
        return dir_.File(name + ".run-" + std::to_string(run));
    }

    TempDir dir_;
    std::string savedPath_;
};

}  // namespace fixtures
