#include "mail/MailClient.h"

#include <algorithm>
#include <cctype>

#include "platform/FileNames.h"

namespace mail {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The program the entry really runs: after "flatpak run" its --command= or application ID,
// after "env" the first word that is not a setting.
std::string ProgramName(const DesktopEntry& entry) {
    const std::vector<std::string>& exec = entry.exec;
    size_t first = 0;
    if (platform::FileNamePart(exec[0]) == "env") {
        first = 1;
        while (first < exec.size() &&
               (exec[first].find('=') != std::string::npos || exec[first].rfind("-", 0) == 0)) {
            ++first;
        }
        if (first == exec.size())
            return "";
    }
    if (platform::FileNamePart(exec[first]) == "flatpak") {
        for (const std::string& a : exec) {
            if (a.rfind("--command=", 0) == 0)
                return platform::FileNamePart(a.substr(10));
        }
        return entry.flatpakApp;
    }
    return platform::FileNamePart(exec[first]);
}

MailClientKind KindOf(const std::string& word) {
    const std::string w = Lower(word);
    const auto has = [&w](const char* part) { return w.find(part) != std::string::npos; };
    if (has("thunderbird") || has("betterbird"))
        return MailClientKind::Thunderbird;
    if (has("claws"))
        return MailClientKind::ClawsMail;
    if (has("sylpheed"))
        return MailClientKind::Sylpheed;
    if (has("evolution"))
        return MailClientKind::Evolution;
    if (has("geary"))
        return MailClientKind::Geary;
    if (has("kmail"))
        return MailClientKind::KMail;
    return MailClientKind::Other;
}

std::string MailtoUrl(const std::string& subject, const std::string& attach) {
    std::string url = "mailto:?subject=" + PercentEncode(subject, false);
    if (!attach.empty())
        url += "&attach=" + PercentEncode(attach, false);
    return url;
}

// Options of the entry's own Exec that our compose options replace.
void DropOwnComposeOptions(std::vector<std::string>& command, MailClientKind kind) {
    if (kind == MailClientKind::KMail) {
        // KMail's entry gives "-qwindowtitle %c", which makes a newly started KMail title its
        // compose window "KMail" instead of the subject.
        const auto title = std::find_if(command.begin(), command.end(), [](const std::string& a) {
            return a == "-qwindowtitle" || a == "--qwindowtitle";
        });
        if (title != command.end())
            command.erase(title, title + std::min<std::ptrdiff_t>(2, command.end() - title));
    }
    std::erase_if(command, [kind](const std::string& a) {
        if (kind == MailClientKind::Thunderbird)
            return a == "-compose" || a == "--compose" || a == "-mail";
        if (kind == MailClientKind::ClawsMail || kind == MailClientKind::Sylpheed)
            return a == "--compose" || a == "--attach";
        return false;
    });
}

}  // namespace

MailClient ClientFromEntry(const DesktopEntry& entry) {
    MailClient client;
    client.name = !entry.name.empty() ? entry.name : entry.id;
    client.command = entry.exec;
    client.flatpakApp = entry.flatpakApp;
    const auto run = std::find(entry.exec.begin(), entry.exec.end(), "run");
    const bool runsFlatpak = !entry.exec.empty() &&
                             platform::FileNamePart(entry.exec[0]) == "flatpak" &&
                             run != entry.exec.end();
    if (!entry.flatpakApp.empty() || runsFlatpak) {
        client.sandbox = Sandbox::Flatpak;
        // Without X-Flatpak=, the application ID is the first word after "run" that is no option.
        if (client.flatpakApp.empty()) {
            const auto app = std::find_if(run, entry.exec.end(), [](const std::string& a) {
                return a != "run" && a.rfind("-", 0) != 0;
            });
            if (app != entry.exec.end())
                client.flatpakApp = *app;
        }
    } else if (!entry.snapName.empty()) {
        client.sandbox = Sandbox::Snap;
    }
    client.kind = entry.exec.empty() ? MailClientKind::Other : KindOf(ProgramName(entry));
    if (client.kind == MailClientKind::Other)
        client.kind = KindOf(!client.flatpakApp.empty() ? client.flatpakApp : entry.id);
    DropOwnComposeOptions(client.command, client.kind);
    if (client.command.empty())
        client.kind = MailClientKind::Other;
    return client;
}

std::vector<std::string> ComposeCommand(const MailClient& client, const std::string& subject,
                                        const std::string& path, const std::string& xdgEmail) {
    std::vector<std::string> argv = client.command;
    switch (client.kind) {
        case MailClientKind::Thunderbird: {
            // Thunderbird splits this argument at commas outside quotes and takes a quoted value
            // as it stands, an unquoted one percent-decoded. So the attachment is a quoted URL
            // whose "," and "'" are encoded, and the subject is percent-encoded without quotes:
            // both reach it as plain ASCII, which also keeps the C locale from mangling them.
            std::string compose;
            if (!path.empty())
                compose = "attachment='" + FileUrl(path) + "',";
            compose += "subject=" + PercentEncode(subject, false);
            argv.insert(argv.end(), {"-compose", compose});
            break;
        }
        case MailClientKind::ClawsMail:
        case MailClientKind::Sylpheed:
            argv.insert(argv.end(), {"--compose", MailtoUrl(subject, "")});
            if (!path.empty())
                argv.insert(argv.end(), {"--attach", path});
            break;
        case MailClientKind::Evolution:
        case MailClientKind::Geary:
            argv.push_back(MailtoUrl(subject, path));
            break;
        case MailClientKind::KMail:
            // KMail percent-decodes a mailto URL as a whole before it splits it at "&", so any
            // name with "&" or "=" would change its fields, even attach more files. Its own
            // options take each value whole; the "--name=value" form keeps the value one
            // argument, and KMail's own pass over "--attach VALUE" (which makes the arguments
            // after it attachments too) never sees it. KMail takes the subject "ession" for a
            // sign of session restore and drops it with every other argument; that one
            // subject, plain letters, is safe in a mailto URL.
            if (subject == "ession")
                argv.push_back(MailtoUrl(subject, ""));
            else
                argv.push_back("--subject=" + subject);
            if (!path.empty())
                argv.push_back("--attach=" + FileUrl(path));
            break;
        case MailClientKind::Other:
            // xdg-email runs its --subject and --attach values through the shell's echo, which
            // on Debian's dash turns a backslash sequence such as "\2" into a control byte. A
            // mailto URL of ours, plain ASCII, is passed on as it stands.
            argv = {xdgEmail, MailtoUrl(subject, path)};
            break;
    }
    return argv;
}

std::string PercentEncode(const std::string& text, bool keepSlash) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool alphanumeric =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alphanumeric) {
            out.push_back(ch);
        } else if (c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string FileUrl(const std::string& path) {
    return "file://" + PercentEncode(path, true);
}

}  // namespace mail
