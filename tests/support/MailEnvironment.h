// A throwaway desktop for mail tests: its own home, XDG folders and mimeapps.list, and stand-in
// programs first on PATH (before the system's, so that the real xdg-mime can run).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/JpegFixtures.h"
#include "support/StandIn.h"

namespace fixtures {

/// While it lives, HOME, XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME and XDG_CONFIG_DIRS point
/// into a fresh folder, no desktop session is named (so xdg-mime answers from mimeapps.list),
/// and PATH starts with a StandInPath. Everything is put back by the destructor.
class MailEnvironment {
public:
    MailEnvironment();
    ~MailEnvironment();
    MailEnvironment(const MailEnvironment&) = delete;
    MailEnvironment& operator=(const MailEnvironment&) = delete;

    /// Writes the desktop entry id into the throwaway $XDG_DATA_HOME/applications with the
    /// given lines after "[Desktop Entry]", and makes it the default mailto handler.
    void SetDefaultMailProgram(const std::string& id, const std::string& entryLines);
    /// The throwaway home folder.
    [[nodiscard]] const std::string& Home() const { return root_.Path(); }
    /// The stand-in programs.
    StandInPath& Programs() { return programs_; }

private:
    TempDir root_;
    std::vector<std::pair<std::string, std::string>> saved_;
    StandInPath programs_{true};
};

}  // namespace fixtures
