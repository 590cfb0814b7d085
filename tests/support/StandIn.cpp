#include "support/StandIn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fixtures {

StandInPath::StandInPath(bool keepSystemPath) {
    const char* path = std::getenv("PATH");
    // An unset PATH is saved as empty text and comes back as an empty PATH, not an unset one.
    savedPath_ = path != nullptr ? path : "";
    const std::string ours = keepSystemPath ? dir_.Path() + ":" + savedPath_ : dir_.Path();
    setenv("PATH", ours.c_str(), 1);
}

StandInPath::~StandInPath() {
    setenv("PATH", savedPath_.c_str(), 1);
}

void StandInPath::Add(const std::string& name, int exitCode, const std::string& output) {
    const std::string path = dir_.File(name);
    {
        std::ifstream script(VANTORO_STAND_IN_SCRIPT, std::ios::binary);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << script.rdbuf();
    }
    chmod(path.c_str(), 0755);
    // The script reads what to print and how to exit from files beside it; the output file
    // is read line by line, each line printed with its end of line.
    if (exitCode != 0)
        std::ofstream(path + ".exit") << exitCode << "\n";
    else
        unlink((path + ".exit").c_str());
    // Removing the file when the value is the default clears whatever an earlier Add of the same
    // name left there.
    if (!output.empty())
        std::ofstream(path + ".output") << output << "\n";
    else
        unlink((path + ".output").c_str());
}

void StandInPath::AddScript(const std::string& name, const std::string& script) {
    const std::string path = dir_.File(name);
    std::ofstream out(path);
    out << "#!/bin/sh\n" << script << "\n";
    out.close();
    chmod(path.c_str(), 0755);
}

void StandInPath::Remove(const std::string& name) {
    unlink(dir_.File(name).c_str());
}

std::vector<std::string> StandInPath::Arguments(const std::string& name) const {
    int last = 0;
    // Runs are numbered from 1 with no gaps, so the search stops at the first missing file. The
    // highest run with a .done marker wins, which passes over a run still in progress.
    for (int run = 1; access(Run(name, run).c_str(), F_OK) == 0; ++run) {
        if (access((Run(name, run) + ".done").c_str(), F_OK) == 0)
            last = run;
    }
    std::vector<std::string> lines;
    if (last == 0)
        return lines;
    std::ifstream in(Run(name, last));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool StandInPath::WaitForCall(const std::string& name) const {
    // 200 tries 10 ms apart make the two seconds. Only run 1 is checked, so the first completed
    // call is enough.
    for (int i = 0; i < 200; ++i) {
        if (access((Run(name, 1) + ".done").c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace fixtures
