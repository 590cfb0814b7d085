// Which mail program a desktop entry starts, and the command line that opens its compose window
// with a subject and one attached file.
#pragma once

#include <string>
#include <vector>

#include "mail/DesktopEntry.h"

namespace mail {

/// The ways mail programs take a subject and an attachment on their command line.
enum class MailClientKind {
    Thunderbird,  ///< also Betterbird: -compose "attachment='file:///...',subject=..."
    ClawsMail,    ///< --compose mailto:?subject=... --attach PATH
    Sylpheed,     ///< the same options as Claws Mail
    Evolution,    ///< a mailto URL with subject= and attach=
    Geary,        ///< a mailto URL with subject= and attach=
    KMail,        ///< --subject=SUBJECT --attach=URL
    Other,        ///< left to xdg-email with a mailto URL
};

/// The sandboxes a mail program may run in, which decide where it can read a file.
enum class Sandbox { None, Flatpak, Snap };

/// The user's mail program as its desktop entry describes it.
struct MailClient {
    MailClientKind kind = MailClientKind::Other;
    Sandbox sandbox = Sandbox::None;
    /// The name to show the user: the entry's Name=, else its desktop file ID.
    std::string name;
    /// The entry's Exec= without field codes; the compose arguments go after it.
    std::vector<std::string> command;
    /// The Flatpak application ID when sandbox is Flatpak.
    std::string flatpakApp;
};

/// Tells from a desktop entry which mail program it starts (by the program it runs, its
/// Flatpak ID or its file ID) and whether Flatpak or Snap confines it.
[[nodiscard]] MailClient ClientFromEntry(const DesktopEntry& entry);

/// The argument list that opens client's compose window with subject and the file at path
/// attached. Every value is one argument; nothing goes through a shell. For Other it is
/// xdgEmail with a mailto URL holding subject= and attach=.
[[nodiscard]] std::vector<std::string> ComposeCommand(const MailClient& client,
                                                      const std::string& subject,
                                                      const std::string& path,
                                                      const std::string& xdgEmail);

/// Percent-encodes every byte of text except ASCII letters, digits and "-._~" (and "/" when
/// keepSlash), so the result is plain ASCII whatever the locale.
[[nodiscard]] std::string PercentEncode(const std::string& text, bool keepSlash);

/// The file:// URL of an absolute path, percent-encoded.
[[nodiscard]] std::string FileUrl(const std::string& path);

}  // namespace mail
