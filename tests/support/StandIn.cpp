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
    savedPath_ = path != nullptr ? path : "";
    const std::string ours = keepSystemPath ? dir_.Path() + ":" + savedPath_ : dir_.Path();
    setenv("PATH", ours.c_str(), 1);
}

StandInPath::~StandInPath() {
    setenv("PATH", savedPath_.c_str(), 1);
}

void StandInPath::Add(const std::string& name, int exitCode, const std::string& output) {
    const std::string script = dir_.File(name);
    std::ofstream out(script);
    // Only shell built-ins: PATH may hold nothing else. The ".done" file says the log is
    // complete. The output goes in a quoted here-document, taken word for word.
    out << "#!/bin/sh\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Log(name) << "'\n"
        << ": > '" << Log(name) << ".done'\n";
    if (!output.empty())
        out << "while IFS= read -r line; do printf '%s\\n' \"$line\"; done <<'END_OF_OUTPUT'\n"
            << output << "\nEND_OF_OUTPUT\n";
    out << "exit " << exitCode << "\n";
    out.close();
    chmod(script.c_str(), 0755);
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
    std::vector<std::string> lines;
    std::ifstream in(Log(name));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool StandInPath::WaitForCall(const std::string& name) const {
    for (int i = 0; i < 200; ++i) {
        if (access((Log(name) + ".done").c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace fixtures
