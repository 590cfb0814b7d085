#include "mail/MailService.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "mail/DesktopEntry.h"
#include "mail/MailClient.h"
#include "mail/SendFolder.h"
#include "platform/Environment.h"
#include "platform/FileNames.h"
#include "platform/Process.h"
#include "platform/SplitList.h"

namespace mail {

namespace {

// How long the small helper programs (xdg-mime, flatpak info) may take.
constexpr int kQueryWaitMs = 5000;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The default mailto handler's desktop entry, as xdg-mime reports it; nothing when there is no
// xdg-mime, no default, or no entry of that name.
std::optional<DesktopEntry> DefaultMailEntry(const std::function<void()>& whileWaiting) {
    const std::string xdgMime = platform::FindOnPath("xdg-mime");
    if (xdgMime.empty())
        return std::nullopt;
    const platform::ProgramOutput out = platform::RunForOutput(
        {xdgMime, "query", "default", "x-scheme-handler/mailto"}, kQueryWaitMs, whileWaiting);
    if (!out.end.result.Ok() || out.end.exitCode != 0)
        return std::nullopt;
    // Several IDs may be listed; the first one is the default.
    const std::string id = Trimmed(out.text.substr(0, out.text.find_first_of(";\n")));
    return FindDesktopEntry(id);
}

// Whether a Flatpak application may read the user's download folder: its filesystem
// permissions, as "flatpak info --show-permissions" lists them, include the host, the home
// folder or the download folder.
bool FlatpakReadsDownloads(const MailClient& client, const std::function<void()>& whileWaiting) {
    std::string flatpak = client.command.empty() ? "" : client.command[0];
    if (platform::FileNamePart(flatpak) != "flatpak")
        flatpak = platform::FindOnPath("flatpak");
    if (flatpak.empty() || client.flatpakApp.empty())
        return false;
    const platform::ProgramOutput out = platform::RunForOutput(
        {flatpak, "info", "--show-permissions", client.flatpakApp}, kQueryWaitMs, whileWaiting);
    if (!out.end.result.Ok() || out.end.exitCode != 0)
        return false;
    const size_t key = out.text.find("\nfilesystems=");
    if (key == std::string::npos)
        return false;
    const size_t start = key + 13;
    const std::string list = out.text.substr(start, out.text.find('\n', start) - start);
    for (const std::string& entry : platform::SplitList(list, ';')) {
        // A place may carry its access after a colon: "xdg-download:rw".
        const std::string place = entry.substr(0, entry.find(':'));
        if (place == "host" || place == "home" || place == "xdg-download" ||
            place == "~/Downloads" || place == "~") {
            return true;
        }
    }
    return false;
}

// Puts a copy of the attachment where a sandboxed client can read it; returns its path, or
// empty with the failure set in outcome.
std::string PlaceForSandbox(const MailClient& client, const std::string& path,
                            const std::function<void()>& whileWaiting, SendOutcome& outcome) {
    // A Snap with the usual "home" permission reads files under the home folder that are not
    // hidden; a Flatpak says what it may read.
    if (client.sandbox == Sandbox::Flatpak && !FlatpakReadsDownloads(client, whileWaiting)) {
        outcome.failure = HandOffFailure::SandboxCannotRead;
        return "";
    }
    const std::string downloads = platform::DownloadFolder();
    // Made as xdg-user-dirs would make it, when the user has none yet.
    mkdir(downloads.c_str(), 0755);
    const NewSendFolder made = SendFolder::Create(downloads + "/Vantoro mail");
    const std::string name = platform::FileNamePart(path);
    const platform::Result copied =
        made.folder ? made.folder->CopyNewFile(name, path) : made.result;
    if (!copied.Ok()) {
        outcome.failure = HandOffFailure::SandboxCopyFailed;
        outcome.code = copied.error;
        return "";
    }
    return made.folder->File(name);
}

// What xdg-email's exit code says. Without a default mailto handler, its failure to open the
// URL (3: no method available, 4: the desktop's opener failed) means that there is no mail
// program; with one, a 4 is that program's failure.
HandOffFailure FailureOfXdgEmailExit(int exitCode, bool hasDefault) {
    switch (exitCode) {
        case 0:
            return HandOffFailure::None;
        case 2:
            return HandOffFailure::XdgEmailCannotRead;
        case 3:
            return HandOffFailure::XdgEmailNoProgram;
        case 4:
            return hasDefault ? HandOffFailure::ExitCode : HandOffFailure::XdgEmailNoProgram;
        default:
            return HandOffFailure::ExitCode;
    }
}

// Whether a mail program that ended with exitCode took the message. A second Geary hands its
// command line to the running one, whose handler answers -1 for one it took (1 for one it
// refused); GApplication makes that the second one's exit status, 255. A signal shows as 128 +
// the signal, never 255.
bool TookTheMessage(MailClientKind kind, int exitCode) {
    return exitCode == 0 || (kind == MailClientKind::Geary && exitCode == 255);
}

SendOutcome Failed(SendOutcome outcome, HandOffFailure failure, int code = 0) {
    outcome.failure = failure;
    outcome.code = code;
    return outcome;
}

}  // namespace

uint32_t SendOutcome::ResultCode() const {
    switch (failure) {
        case HandOffFailure::None:
            return SUCCESS_SUCCESS;
        case HandOffFailure::NoXdgEmail:
            return MAPI_E_USER_ABORT;
        case HandOffFailure::ProgramMissing:
        case HandOffFailure::XdgEmailNoProgram:
            return MAPI_E_NOT_SUPPORTED;
        case HandOffFailure::SandboxCannotRead:
        case HandOffFailure::SandboxCopyFailed:
        case HandOffFailure::XdgEmailCannotRead:
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        case HandOffFailure::CannotStart:
        case HandOffFailure::CannotWait:
        case HandOffFailure::ExitCode:
            break;
    }
    return MAPI_E_FAILURE;
}

SendOutcome HandToMailProgram(const MapiMessage& message, uint32_t,
                              const std::function<void()>& whileWaiting,
                              const std::string& activationToken) {
    SendOutcome outcome;
    const std::string xdgEmail = platform::FindOnPath("xdg-email");
    if (xdgEmail.empty())
        return Failed(outcome, HandOffFailure::NoXdgEmail);
    const std::string subject = message.lpszSubject != nullptr ? message.lpszSubject : "";
    std::string attachment;
    if (message.nFileCount > 0 && message.lpFiles != nullptr &&
        message.lpFiles[0].lpszPathName != nullptr) {
        attachment = message.lpFiles[0].lpszPathName;
    }

    MailClient client;
    client.name = "xdg-email";
    const std::optional<DesktopEntry> entry = DefaultMailEntry(whileWaiting);
    if (entry) {
        client = ClientFromEntry(*entry);
        if (client.kind == MailClientKind::Other)
            client.name = "xdg-email";
    }
    outcome.client = client.name;
    outcome.program = client.command.empty() ? "" : client.command[0];
    outcome.sandbox = client.sandbox;
    if (client.kind != MailClientKind::Other && platform::FindOnPath(client.command[0]).empty())
        return Failed(outcome, HandOffFailure::ProgramMissing);
    if (client.kind != MailClientKind::Other && client.sandbox != Sandbox::None &&
        !attachment.empty()) {
        attachment = PlaceForSandbox(client, attachment, whileWaiting, outcome);
        if (attachment.empty())
            return outcome;
    }
    outcome.attachment = attachment;

    const platform::StartedProcess started = platform::StartProcess(
        ComposeCommand(client, subject, attachment, xdgEmail), activationToken);
    if (!started.result.Ok())
        return Failed(outcome, HandOffFailure::CannotStart, started.result.error);
    const platform::ProgramEnd end = platform::WaitForExit(started.pid, kMailWaitMs, whileWaiting);
    // Still running: the mail program (or xdg-email waiting on it) has the message.
    if (end.result.reason == platform::Reason::TimedOut)
        return outcome;
    if (!end.result.Ok())
        return Failed(outcome, HandOffFailure::CannotWait, end.result.error);
    if (client.kind == MailClientKind::Other)
        outcome.failure = FailureOfXdgEmailExit(end.exitCode, entry.has_value());
    else if (!TookTheMessage(client.kind, end.exitCode))
        outcome.failure = HandOffFailure::ExitCode;
    if (outcome.failure == HandOffFailure::ExitCode)
        outcome.code = end.exitCode;
    return outcome;
}

}  // namespace mail
