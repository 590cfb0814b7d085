// The mail service behind the send call: the user's default mail program, found the freedesktop
// way (the x-scheme-handler/mailto handler and its desktop entry), started with the command line
// that program takes; xdg-email --utf8 for programs it does not know.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mail/MailClient.h"
#include "mail/SimpleMapi.h"

namespace mail {

/// Why a hand-off failed.
enum class HandOffFailure {
    None,                ///< it did not fail
    NoXdgEmail,          ///< xdg-email (package xdg-utils) is not on PATH
    ProgramMissing,      ///< the default mail program's command (program) is not installed
    SandboxCannotRead,   ///< a Flatpak mail program may not read the picture's folder
    SandboxCopyFailed,   ///< the copy a sandboxed mail program could read was not made (code)
    CannotStart,         ///< the mail program could not be started (code)
    CannotWait,          ///< the mail program started but could not be waited for (code)
    XdgEmailCannotRead,  ///< xdg-email could not read the picture (its exit code 2)
    XdgEmailNoProgram,   ///< xdg-email found no mail program (its exit code 3, or 4 without a
                         ///< default mailto handler)
    ExitCode,            ///< the mail program, or xdg-email, ended with exit code code
};

/// How one send went: the mail program it went to, what that program was given, and why the
/// send failed, when it did. The one account of a send; its result code follows from it.
struct SendOutcome {
    /// The mail program's name (its desktop entry's Name=), or "xdg-email".
    std::string client;
    /// The command the mail program is started with (its first word).
    std::string program;
    /// The sandbox the mail program runs in.
    Sandbox sandbox = Sandbox::None;
    /// The file the mail program was given: the message's attachment, or a copy of it where a
    /// sandboxed mail program can read it. Empty when nothing was handed over.
    std::string attachment;
    /// Why the send failed; None when the message was handed over.
    HandOffFailure failure = HandOffFailure::None;
    /// The errno behind SandboxCopyFailed, CannotStart and CannotWait, the exit code behind
    /// ExitCode.
    int code = 0;

    [[nodiscard]] bool Ok() const { return failure == HandOffFailure::None; }
    /// The send call's result code: SUCCESS_SUCCESS when handed over; MAPI_E_USER_ABORT without
    /// xdg-email; MAPI_E_NOT_SUPPORTED when there is no mail program; MAPI_E_ATTACHMENT_NOT_FOUND
    /// when the program cannot read the file; MAPI_E_FAILURE when it could not take it.
    [[nodiscard]] uint32_t ResultCode() const;
};

/// Hands the message to the user's mail program. Each call looks for xdg-email (xdg-utils) on
/// PATH and fails with NoXdgEmail without it; then for the default mailto handler that
/// "xdg-mime query default" names. Thunderbird, Betterbird, Claws Mail, Sylpheed, Evolution, Geary
/// and KMail are started directly with their own compose options (no shell); any other program,
/// or none, is left to xdg-email. A mail program confined by Flatpak or Snap gets a copy
/// of the attachment in the user's download folder when it can read there; when it cannot,
/// nothing is started. The message counts as handed over when the program exits 0 (Geary also
/// 255, its answer when a running Geary took it) or is still busy after kMailWaitMs. flags are the
/// send call's (MAPI_DIALOG); the compose window is always shown. whileWaiting, when set, runs
/// between short polls while the send waits for the mail program or its helpers (xdg-mime,
/// flatpak), so that the caller's window keeps painting. activationToken, the desktop's leave
/// for the user's click, is handed to the mail program so that its compose window comes to the
/// front with the focus (platform::StartProcess).
[[nodiscard]] SendOutcome HandToMailProgram(const MapiMessage& message, uint32_t flags,
                                            const std::function<void()>& whileWaiting,
                                            const std::string& activationToken);

/// A send of a message with flags, calling whileWaiting as it waits and handing on the
/// activation token: HandToMailProgram, or a stand-in that a test gives.
using MessageSender = std::function<SendOutcome(const MapiMessage& message, uint32_t flags,
                                                const std::function<void()>& whileWaiting,
                                                const std::string& activationToken)>;

/// How long a send waits for the mail program before taking the message as handed over.
inline constexpr int kMailWaitMs = 3000;

}  // namespace mail
