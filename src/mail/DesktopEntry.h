// Reading the freedesktop desktop entry of an application: where it is, what it runs, and
// whether it runs confined by Flatpak or Snap.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mail {

/// The parts of a desktop entry's "[Desktop Entry]" group that starting the program needs.
struct DesktopEntry {
    /// The desktop file ID it was found under, for example "thunderbird.desktop".
    std::string id;
    /// The full path of the file.
    std::string path;
    /// Name=, as written (not translated).
    std::string name;
    /// Exec= split into arguments, with %c and %k filled in, and the other field codes (%u,
    /// %F, ...) and Flatpak's file forwarding marks (@@, @@u) left out.
    std::vector<std::string> exec;
    /// X-Flatpak=: the Flatpak application ID, empty when the entry does not run a Flatpak.
    std::string flatpakApp;
    /// X-SnapInstanceName=, or the program name when Exec runs a program under /snap/bin; empty
    /// when the entry does not run a Snap.
    std::string snapName;
};

/// The folders searched for desktop entries, in order: $XDG_DATA_HOME (else
/// ~/.local/share), each of $XDG_DATA_DIRS (else /usr/local/share:/usr/share), and Flatpak's
/// exports of the user and the system when those are not listed already; each followed by
/// "/applications".
[[nodiscard]] std::vector<std::string> ApplicationFolders();

/// Finds the desktop entry with the desktop file ID id (a "-" in the ID may stand for a
/// subfolder) in ApplicationFolders() and reads it. Nothing when there is none or it has no
/// Exec= in its "[Desktop Entry]" group.
[[nodiscard]] std::optional<DesktopEntry> FindDesktopEntry(const std::string& id);

/// Reads the desktop entry in the file at path; nothing when it cannot be read or has no Exec=.
[[nodiscard]] std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path);

/// Splits the value of an Exec= key into its arguments by the quoting rules of desktop entries.
/// %c becomes name and %k becomes file; the other field codes, which stand for files, URLs and
/// the icon, are left out (a "%%" becomes "%").
[[nodiscard]] std::vector<std::string> SplitExec(const std::string& value,
                                                 const std::string& name = "",
                                                 const std::string& file = "");

}  // namespace mail
