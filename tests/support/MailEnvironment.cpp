#include "support/MailEnvironment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace fixtures {

namespace {

// What xdg-mime looks at to pick a desktop environment's own way of answering.
const char* const kSessionVariables[] = {"XDG_CURRENT_DESKTOP",      "XDG_SESSION_DESKTOP",
                                         "DESKTOP_SESSION",          "KDE_FULL_SESSION",
                                         "GNOME_DESKTOP_SESSION_ID", "DISPLAY",
                                         "WAYLAND_DISPLAY"};

}  // namespace

MailEnvironment::MailEnvironment() {
    const std::string home = root_.Path();
    const std::pair<const char*, std::string> settings[] = {
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_DATA_DIRS", home + "/system-share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CONFIG_DIRS", home + "/system-config"},
    };
    auto save = [this](const char* name) {
        const char* value = std::getenv(name);
        // A set variable is saved as "=" plus its value and an unset one as empty text, so a
        // variable that held an empty string comes back set rather than removed.
        saved_.emplace_back(name, value != nullptr ? std::string(1, '=') + value : "");
    };
    for (const auto& [name, value] : settings) {
        save(name);
        setenv(name, value.c_str(), 1);
    }
    for (const char* name : kSessionVariables) {
        save(name);
        unsetenv(name);
    }
    // Parents come before children in this list; mkdir errors are ignored.
    for (const char* dir : {"/.local", "/.local/share", "/.local/share/applications", "/.config"})
        mkdir((home + dir).c_str(), 0700);
}

MailEnvironment::~MailEnvironment() {
    // An empty saved text means the variable was not set; else it follows a "=".
    for (const auto& [name, value] : saved_) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str() + 1, 1);
    }
}

void MailEnvironment::SetDefaultMailProgram(const std::string& id, const std::string& entryLines) {
    // Both files are rewritten on each call, so only the last id given is the default.
    std::ofstream entry(Home() + "/.local/share/applications/" + id);
    entry << "[Desktop Entry]\nType=Application\n" << entryLines << "\n";
    std::ofstream list(Home() + "/.config/mimeapps.list");
    list << "[Default Applications]\nx-scheme-handler/mailto=" << id << "\n";
}

}  // namespace fixtures
