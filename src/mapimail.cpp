/*
 * Turns a SendRequest into a Simple MAPI message with at most one attachment and hands it to the
 * request's sender; SendFileByMail does this with the mail service and keeps only the result code.
 */
#include "mapimail.h"

mail::SendOutcome SendFileByMailWithOutcome(const SendRequest& request) {
    mail::MapiMessage message{};
    message.lpszSubject = request.subject.empty() ? kUnspecifiedSubject : request.subject.c_str();
    mail::MapiFileDesc attachment{};
    if (!request.attachmentPath.empty()) {
        attachment.nPosition = 0xFFFFFFFFu;
        attachment.lpszPathName = request.attachmentPath.c_str();
        message.nFileCount = 1;
        // The message points at this local record, which lives until send returns.
        message.lpFiles = &attachment;
    }
    return request.send(message, request.showDialog ? mail::MAPI_DIALOG : 0, request.whileWaiting,
                        request.activationToken);
}

uint32_t SendFileByMail(const std::string& AttachmentPath, const std::string& Subject,
                        bool ShowDialog) {
    // The other fields keep their defaults: no waiting callback, no activation token, and
    // HandToMailProgram as the sender.
    return SendFileByMailWithOutcome(
               {.attachmentPath = AttachmentPath, .subject = Subject, .showDialog = ShowDialog})
        .ResultCode();
}
