// SendFileByMail: hands one file to the user's mail program as the attachment of a new message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mail/MailService.h"

/// The subject used when none is given.
inline constexpr const char* kUnspecifiedSubject = "<Unspecified Subject>";

/// One file for the mail program, and the send that takes it there.
struct SendRequest {
    /// The file to attach; empty for a message without one. It is only passed, never opened.
    std::string attachmentPath;
    /// The message's subject; empty gives kUnspecifiedSubject.
    std::string subject;
    /// Whether the mail program is asked to show its compose window (MAPI_DIALOG).
    bool showDialog = true;
    /// Runs between short polls while the send waits for the mail program, so that the window
    /// keeps painting; may be empty.
    std::function<void()> whileWaiting = {};
    /// The desktop's leave for the mail program's window to take the focus, made for the user's
    /// click; empty for none.
    std::string activationToken = {};
    /// The send itself: the mail service's, unless a test puts a stand-in here.
    mail::MessageSender send = mail::HandToMailProgram;
};

/// Builds a message with the request's subject (or "<Unspecified Subject>") and, when it has an
/// attachment path, one attachment of that file, and hands it to request.send with
/// request.whileWaiting. Returns how the send went.
[[nodiscard]] mail::SendOutcome SendFileByMailWithOutcome(const SendRequest& request);

/// SendFileByMailWithOutcome with the mail service, answering only the send call's result code:
/// 0 when the message was handed over, 1 when no mail service is available (see
/// mail::SendOutcome::ResultCode for the others).
uint32_t SendFileByMail(const std::string& AttachmentPath, const std::string& Subject,
                        bool ShowDialog);
