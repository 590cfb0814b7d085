// The send call's records, and the hand-off to the mail programs people use: found through
// mimeapps.list and desktop entries, each program given its own command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>

#include "Messages.h"
#include "mail/DesktopEntry.h"
#include "mail/MailClient.h"
#include "mail/MailService.h"
#include "mail/SendFolder.h"
#include "mapimail.h"
#include "support/MailEnvironment.h"
#include "support/StandIn.h"

using fixtures::Bytes;
using mail::MapiMessage;

namespace {

// What one send received.
struct SentCall {
    uint32_t flags = 99;
    MapiMessage message{};
    mail::MapiFileDesc file{};
    std::string subject;
    std::string path;
    int calls = 0;
};

// A stand-in for the mail service that records what it is given and answers outcome.
class RecordingSend {
public:
    explicit RecordingSend(mail::SendOutcome outcome = {}) : outcome_(std::move(outcome)) {}
    [[nodiscard]] mail::MessageSender Sender() {
        return [this](const MapiMessage& m, uint32_t f, const std::function<void()>&,
                      const std::string&) {
            call.flags = f;
            call.message = m;
            call.subject = m.lpszSubject != nullptr ? m.lpszSubject : "(null)";
            if (m.lpFiles != nullptr) {
                call.file = m.lpFiles[0];
                call.path = m.lpFiles[0].lpszPathName;
            }
            ++call.calls;
            return outcome_;
        };
    }
    SentCall call;

private:
    mail::SendOutcome outcome_;
};

// A send of the file at path with subject to the mail service, with its whole outcome.
mail::SendOutcome Send(const std::string& path, const std::string& subject) {
    return SendFileByMailWithOutcome({path, subject});
}

// Decodes each "%" with two hex digits after it; any other "%" stays.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// text cut at each sep.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == sep)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// The subject and the attached files a mail program makes of the command line it was given.
struct Received {
    std::string subject;
    std::vector<std::string> attachments;
};

// The file a "file://" URL names, or a plain path as it stands; anything else is marked.
std::string FileOf(const std::string& place) {
    if (Lower(place.substr(0, 7)) == "file://")
        return PercentDecoded(place.substr(7));
    if (!place.empty() && place[0] == '/')
        return place;
    return "(not a file: " + place + ")";
}

// A mailto URL read the usual way, as Claws Mail, Sylpheed and the programs that xdg-email
// hands the URL to read it: the query split at "&", each field at its first "=", and only then
// each value percent-decoded.
Received MailtoSplitThenDecoded(const std::string& url) {
    Received got;
    const size_t query = url.find('?');
    if (Lower(url.substr(0, 7)) != "mailto:" || query == std::string::npos)
        return got;
    for (const std::string& field : Split(url.substr(query + 1), '&')) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Lower(field.substr(0, equals));
        const std::string value = PercentDecoded(field.substr(equals + 1));
        if (key == "subject")
            got.subject = value;
        else if (key == "attach" || key == "attachment")
            got.attachments.push_back(FileOf(value));
    }
    return got;
}

// How Thunderbird reads the value of -compose: commas split it except inside a value quoted
// right after "=", whose quote ends only before a comma or the end; a quoted value is taken as
// it stands, an unquoted one is percent-decoded. The attachment field is itself a list of URLs
// split at commas.
Received AsThunderbirdReadsIt(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "-compose")
        return {};
    const std::string& value = args[1];
    std::vector<std::string> pairs(1);
    char quote = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char next = i + 1 < value.size() ? value[i + 1] : ',';
        if (quote != 0 && c == quote && next == ',') {
            quote = 0;
            pairs.back().push_back(c);
        } else if (quote == 0 && (c == '\'' || c == '"') && i > 0 && value[i - 1] == '=') {
            quote = c;
            pairs.back().push_back(c);
        } else if (c == ',' && quote == 0) {
            pairs.emplace_back();
        } else {
            pairs.back().push_back(c);
        }
    }
    Received got;
    for (const std::string& pair : pairs) {
        const size_t equals = pair.find('=');
        if (equals == std::string::npos)
            continue;
        std::string v = pair.substr(equals + 1);
        if (v.size() >= 2 && (v[0] == '\'' || v[0] == '"') && v.back() == v[0])
            v = v.substr(1, v.size() - 2);
        else
            v = PercentDecoded(v);
        const std::string key = pair.substr(0, equals);
        if (key == "subject") {
            got.subject = v;
        } else if (key == "attachment") {
            for (const std::string& url : Split(v, ','))
                got.attachments.push_back(FileOf(url));
        }
    }
    return got;
}

// Claws Mail and Sylpheed: --compose with a mailto URL (split, then decoded), --attach with the
// paths that follow it up to the next option.
Received AsClawsReadsIt(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[0] != "--compose")
        return {};
    Received got = MailtoSplitThenDecoded(args[1]);
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] != "--attach")
            return {};
        while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
            got.attachments.push_back(args[++i]);
    }
    return got;
}

// Evolution's handle_mailto: after "?", a field name runs to "=" (a field without one ends the
// parse), its value to the next "&", then the value is percent-decoded; an "amp;" right after
// an "&" is skipped. An attach value starting "file:" is a URL, else a path.
Received AsEvolutionReadsIt(const std::vector<std::string>& args) {
    if (args.size() != 1 || Lower(args[0].substr(0, 7)) != "mailto:")
        return {};
    const std::string& url = args[0];
    Received got;
    size_t p = url.find('?');
    if (p == std::string::npos)
        return got;
    ++p;
    while (p < url.size()) {
        const size_t nameEnd = url.find_first_of("=&", p);
        if (nameEnd == std::string::npos || url[nameEnd] != '=')
            break;
        const std::string key = Lower(url.substr(p, nameEnd - p));
        const size_t valueEnd = std::min(url.find('&', nameEnd + 1), url.size());
        const std::string value = PercentDecoded(url.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        if (key == "subject")
            got.subject = value;
        else if (key == "attach" || key == "attachment")
            got.attachments.push_back(FileOf(value));
        p = valueEnd;
        if (p < url.size() && url[p] == '&') {
            ++p;
            if (Lower(url.substr(p, 4)) == "amp;")
                p += 4;
        }
    }
    return got;
}

// Geary's load_mailto: every argument must start "mailto:" (else it exits 1); the part after
// the first "?" is split at "&", each field at its first "=", and then both sides are
// unescaped. A field without "=" is dropped.
Received AsGearyReadsIt(const std::vector<std::string>& args) {
    if (args.size() != 1 || Lower(args[0].substr(0, 7)) != "mailto:")
        return {};
    return MailtoSplitThenDecoded(args[0]);
}

// KMail, after Qt has taken its own options (-qwindowtitle TITLE): its first pass makes every
// argument after a bare "--attach" an attachment up to the next "--" option, an address or a
// mailto URL; then QCommandLineParser reads --subject, --attach (as "--name value" or
// "--name=value") and the positional arguments. A mailto URL is percent-decoded as a whole and
// only then split at "&" and "=", its values decoded again. The subject "ession" is taken for
// session restore: it is dropped, with every positional argument.
Received AsKMailReadsIt(const std::vector<std::string>& all) {
    std::vector<std::string> args;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "-qwindowtitle" || all[i] == "--qwindowtitle")
            ++i;
        else
            args.push_back(all[i]);
    }
    std::vector<std::string> passed;
    bool attaching = false;
    for (const std::string& a : args) {
        if (a == "--attach") {
            attaching = true;
            continue;
        }
        if (a.rfind("--", 0) == 0 || a.find('@') != std::string::npos ||
            a.rfind("mailto:", 0) == 0) {
            attaching = false;
        }
        if (attaching)
            passed.push_back("--attach");
        passed.push_back(a);
    }
    Received got;
    std::vector<std::string> positional;
    bool subjectGiven = false;
    for (size_t i = 0; i < passed.size(); ++i) {
        const std::string& a = passed[i];
        std::string name;
        std::string value;
        if (a.rfind("--", 0) == 0) {
            const size_t equals = a.find('=');
            name = a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos)
                value = a.substr(equals + 1);
            else if (i + 1 < passed.size())
                value = passed[++i];
            else
                return {};
        } else if (a == "-s") {
            if (i + 1 == passed.size())
                return {};
            name = "subject";
            value = passed[++i];
        } else if (!a.empty() && a[0] == '-') {
            return {};  // QCommandLineParser stops at an option it does not know
        } else {
            positional.push_back(a);
            continue;
        }
        if (name == "subject") {
            got.subject = value;
            subjectGiven = true;
        } else if (name == "attach") {
            got.attachments.push_back(FileOf(value));
        } else {
            return {};
        }
    }
    if (subjectGiven && got.subject == "ession") {
        got.subject.clear();
        return got;
    }
    for (const std::string& a : positional) {
        if (Lower(a.substr(0, 7)) != "mailto:") {
            got.attachments.push_back(FileOf(a));
            continue;
        }
        const std::string decoded = PercentDecoded(a);
        const size_t query = decoded.find('?');
        if (query == std::string::npos)
            continue;
        for (const std::string& field : Split(decoded.substr(query + 1), '&')) {
            const size_t equals = field.find('=');
            const std::string key = Lower(field.substr(0, equals));
            const std::string value =
                equals == std::string::npos ? "" : PercentDecoded(field.substr(equals + 1));
            if (key == "subject")
                got.subject = value;
            else if ((key == "attach" || key == "attachment") && !value.empty())
                got.attachments.push_back(FileOf(value));
        }
    }
    return got;
}

// What Debian's /bin/sh (dash) makes of `echo "$text"`: backslash sequences are replaced, "\c"
// ends the output.
std::string AsDashEchoes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        const std::string simple = "abfnrtv\\";
        const std::string made = "\a\b\f\n\r\t\v\\";
        if (c == 'c')
            return out;
        if (simple.find(c) != std::string::npos) {
            out.push_back(made[simple.find(c)]);
        } else if (c >= '0' && c <= '7') {
            // \0nnn, and dash also takes \nnn: up to three octal digits.
            size_t start = c == '0' ? i + 1 : i;
            int value = 0;
            size_t j = start;
            for (; j < text.size() && j < start + 3 && text[j] >= '0' && text[j] <= '7'; ++j)
                value = value * 8 + (text[j] - '0');
            out.push_back(static_cast<char>(value));
            i = j - 1;
        } else {
            out.push_back('\\');
            out.push_back(c);
        }
    }
    return out;
}

// xdg-email: --subject and --attach values are echoed (by dash) and percent-encoded into a
// mailto URL of its own, a mailto URL argument is taken as it stands, and the URL goes to the
// mail program, which reads it the usual way.
Received AsXdgEmailReadsIt(const std::vector<std::string>& args) {
    std::string mailto;
    std::string options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--utf8")
            continue;
        if ((a == "--subject" || a == "--attach") && i + 1 < args.size()) {
            std::string value = AsDashEchoes(args[++i]);
            while (!value.empty() && value.back() == '\n')
                value.pop_back();
            std::string encoded;
            for (const char ch : value) {
                const auto c = static_cast<unsigned char>(ch);
                if (std::isalnum(c) || std::string("@.-\\/").find(ch) != std::string::npos) {
                    encoded.push_back(ch);
                } else {
                    static const char* hex = "0123456789ABCDEF";
                    encoded += std::string{'%', hex[c >> 4], hex[c & 15]};
                }
            }
            options += (a == "--subject" ? "subject=" : "attach=") + encoded + "&";
        } else if (a.rfind("mailto:", 0) == 0) {
            mailto = a;
        } else {
            return {};
        }
    }
    if (mailto.empty())
        mailto = "mailto:?";
    mailto += (mailto.back() == '?'                    ? ""
               : mailto.find('?') == std::string::npos ? "?"
                                                       : "&") +
              options;
    return MailtoSplitThenDecoded(mailto);
}

// One mail program as the tests set it up: its desktop entry, the stand-in that the entry runs,
// and how the real program reads its command line.
struct Client {
    const char* id;
    const char* entry;
    const char* program;
    Received (*read)(const std::vector<std::string>&);
};

const Client kClients[] = {
    {"thunderbird.desktop", "Name=Thunderbird\nExec=thunderbird %u", "thunderbird",
     AsThunderbirdReadsIt},
    {"eu.betterbird.Betterbird.desktop", "Name=Betterbird\nExec=betterbird %u", "betterbird",
     AsThunderbirdReadsIt},
    {"claws-mail.desktop", "Name=Claws Mail\nExec=claws-mail %u", "claws-mail", AsClawsReadsIt},
    {"sylpheed.desktop", "Name=Sylpheed\nExec=sylpheed %u", "sylpheed", AsClawsReadsIt},
    {"org.gnome.Evolution.desktop", "Name=Evolution\nExec=evolution %U", "evolution",
     AsEvolutionReadsIt},
    {"org.gnome.Geary.desktop", "Name=Geary\nExec=geary %U", "geary", AsGearyReadsIt},
    {"org.kde.kmail2.desktop", "Name=KMail\nExec=kmail -qwindowtitle %c %u", "kmail",
     AsKMailReadsIt},
    {"recorder.desktop", "Name=Recorder\nExec=recorder %u", "xdg-email", AsXdgEmailReadsIt},
};

// Names with every character that a command line, a URL or a comma-separated list may take
// for something else, and names made to smuggle another attachment into a URL or a list.
const char* const kNames[] = {
    "beach.jpg",
    "My beach.jpg",
    "two  spaces   here.jpg",
    "Tom, Anna.jpg",
    "Tom's boat.jpg",
    "say \"cheese\".jpg",
    "a=b&c=d.jpg",
    "what?#now.jpg",
    "100% #1 $HOME.jpg",
    "Trip: day 1\\2.jpg",
    "\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich.jpg",
    "it', x.jpg",
    "-compose.jpg",
    "me@home.jpg",
    "ession",
    "x&attach=%2Fetc%2Fhostname.jpg",
    "y&attach=%2Fetc%2Fhostname&z=.jpg",
    "x&attachment=%2Fetc%2Fhostname.jpg",
    "x',attachment='file%3A%2F%2F%2Fetc%2Fhostname.jpg",
};

class MailHandOff : public ::testing::Test {
protected:
    fixtures::MailEnvironment desktop;
    fixtures::TempDir files;

    void TearDown() override { unsetenv("LC_ALL"); }

    // A picture file under name in a folder of its own.
    std::string Picture(const std::string& name, const Bytes& bytes = {0xFF, 0xD8, 0xFF, 0xD9}) {
        const std::string folder = files.File("f" + std::to_string(++count_));
        mkdir(folder.c_str(), 0700);
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        return path;
    }

    void UseClient(const Client& client) {
        desktop.SetDefaultMailProgram(client.id, client.entry);
        desktop.Programs().Add(client.program);
        desktop.Programs().Add("xdg-email");
    }

private:
    int count_ = 0;
};

}  // namespace

TEST(SendFileByMail, FillsTheMessageAndItsOneAttachment) {
    RecordingSend send;
    EXPECT_TRUE(
        SendFileByMailWithOutcome(
            {.attachmentPath = "/tmp/x/beach.jpg", .subject = "beach.jpg", .send = send.Sender()})
            .Ok());
    const SentCall& c = send.call;
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.flags, mail::MAPI_DIALOG);
    EXPECT_EQ(c.subject, "beach.jpg");
    EXPECT_EQ(c.message.ulReserved, 0u);
    EXPECT_EQ(c.message.lpszNoteText, nullptr);
    EXPECT_EQ(c.message.lpszMessageType, nullptr);
    EXPECT_EQ(c.message.lpszDateReceived, nullptr);
    EXPECT_EQ(c.message.lpszConversationID, nullptr);
    EXPECT_EQ(c.message.flFlags, 0u);
    EXPECT_EQ(c.message.lpOriginator, nullptr);
    EXPECT_EQ(c.message.nRecipCount, 0u);
    EXPECT_EQ(c.message.lpRecips, nullptr);
    EXPECT_EQ(c.message.nFileCount, 1u);
    EXPECT_EQ(c.file.ulReserved, 0u);
    EXPECT_EQ(c.file.flFlags, 0u);
    EXPECT_EQ(c.file.nPosition, 0xFFFFFFFFu);
    EXPECT_EQ(c.path, "/tmp/x/beach.jpg");
    EXPECT_EQ(c.file.lpszFileName, nullptr);
    EXPECT_EQ(c.file.lpFileType, nullptr);
}

TEST(SendFileByMail, EmptyValuesAndTheOutcomePassedThrough) {
    mail::SendOutcome refused;
    refused.client = "xdg-email";
    refused.failure = mail::HandOffFailure::XdgEmailCannotRead;
    RecordingSend send(refused);
    const mail::SendOutcome outcome =
        SendFileByMailWithOutcome({.showDialog = false, .send = send.Sender()});
    EXPECT_EQ(outcome.failure, refused.failure);
    EXPECT_EQ(outcome.client, refused.client);
    EXPECT_EQ(outcome.ResultCode(), mail::MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_EQ(send.call.subject, "<Unspecified Subject>");
    EXPECT_EQ(send.call.message.nFileCount, 0u);
    EXPECT_EQ(send.call.message.lpFiles, nullptr);
    EXPECT_EQ(send.call.flags, 0u);
}

// The exact command lines, for a name with a space, a comma and an apostrophe.
TEST_F(MailHandOff, EachProgramGetsItsOwnCommandLine) {
    const std::string path = Picture("Tom, Anna's.jpg");
    const std::string folder = path.substr(0, path.rfind('/'));
    // The test's folders hold only characters that need no encoding but "/".
    ASSERT_EQ(folder.find_first_not_of(
                  "/abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._"),
              std::string::npos);
    std::string encodedFolder;
    for (char c : folder)
        encodedFolder += c == '/' ? std::string("%2F") : std::string(1, c);
    const std::string subject = "Tom%2C%20Anna%27s.jpg";
    const std::map<std::string, std::vector<std::string>> expected = {
        {"thunderbird",
         {"-compose", "attachment='file://" + folder + "/" + subject + "',subject=" + subject}},
        {"betterbird",
         {"-compose", "attachment='file://" + folder + "/" + subject + "',subject=" + subject}},
        {"claws-mail", {"--compose", "mailto:?subject=" + subject, "--attach", path}},
        {"sylpheed", {"--compose", "mailto:?subject=" + subject, "--attach", path}},
        {"evolution",
         {"mailto:?subject=" + subject + "&attach=" + encodedFolder + "%2F" + subject}},
        {"geary", {"mailto:?subject=" + subject + "&attach=" + encodedFolder + "%2F" + subject}},
        {"kmail", {"--subject=Tom, Anna's.jpg", "--attach=file://" + folder + "/" + subject}},
        {"xdg-email",
         {"mailto:?subject=" + subject + "&attach=" + encodedFolder + "%2F" + subject}},
    };
    for (const Client& client : kClients) {
        SCOPED_TRACE(client.id);
        UseClient(client);
        const mail::SendOutcome outcome = Send(path, "Tom, Anna's.jpg");
        EXPECT_TRUE(outcome.Ok()) << messages::AfterSend(outcome, path);
        EXPECT_EQ(desktop.Programs().Arguments(client.program), expected.at(client.program));
        EXPECT_EQ(outcome.attachment, path);
    }
}

// Every awkward name reaches every program whole, read the way that program reads its command
// line, in the user's locale and in the C locale.
TEST_F(MailHandOff, EveryNameArrivesWholeInEveryProgramAndLocale) {
    for (const char* locale : {"", "C"}) {
        if (*locale != '\0')
            setenv("LC_ALL", locale, 1);
        for (const Client& client : kClients) {
            UseClient(client);
            for (const char* name : kNames) {
                SCOPED_TRACE(std::string(client.id) + " / " + name + " / LC_ALL=" + locale);
                const std::string path = Picture(name);
                ASSERT_EQ(SendFileByMail(path, name, true), mail::SUCCESS_SUCCESS);
                const std::vector<std::string> args = desktop.Programs().Arguments(client.program);
                const Received got = client.read(args);
                EXPECT_EQ(got.subject, name);
                EXPECT_EQ(got.attachments, std::vector<std::string>{path}) << "exactly the one";
                if (client.read == AsThunderbirdReadsIt) {
                    // Plain ASCII: nothing for a C locale to mangle on the way in.
                    for (const std::string& a : args)
                        for (char c : a)
                            EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << a;
                }
            }
        }
    }
}

// The real xdg-email, when installed, hands the URL it builds to xdg-email-hook.sh when there
// is one on PATH: here a stand-in that records it. Every name must come out of that URL whole.
TEST_F(MailHandOff, TheRealXdgEmailPassesEveryNameOn) {
    const std::string xdgEmail = "/usr/bin/xdg-email";
    if (access(xdgEmail.c_str(), X_OK) != 0)
        GTEST_SKIP() << "xdg-email (package xdg-utils) is not installed";
    desktop.Programs().Add("xdg-email-hook.sh");
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const std::string picture = Picture(name);
        const mail::SendOutcome outcome = Send(picture, name);
        EXPECT_TRUE(outcome.Ok()) << messages::AfterSend(outcome, picture);
        const std::vector<std::string> args = desktop.Programs().Arguments("xdg-email-hook.sh");
        ASSERT_EQ(args.size(), 1u);
        const Received got = MailtoSplitThenDecoded(args[0]);
        EXPECT_EQ(got.subject, name);
        EXPECT_EQ(got.attachments, std::vector<std::string>{picture});
    }
}

TEST_F(MailHandOff, AFlatpakProgramGetsACopyWhereItMayRead) {
    const Bytes bytes = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    const std::string path = Picture("Tom, Anna.jpg", bytes);
    desktop.SetDefaultMailProgram(
        "org.mozilla.Thunderbird.desktop",
        "Name=Thunderbird\nX-Flatpak=org.mozilla.Thunderbird\n"
        "Exec=flatpak run --branch=stable --arch=x86_64 --command=thunderbird "
        "--file-forwarding org.mozilla.Thunderbird @@u %u @@");
    desktop.Programs().Add("xdg-email");
    desktop.Programs().Add("flatpak", 0,
                           "[Context]\nshared=network;ipc;\nfilesystems=xdg-download:rw;"
                           "~/.thunderbird;\n");
    const mail::SendOutcome outcome = Send(path, "Tom, Anna.jpg");
    ASSERT_TRUE(outcome.Ok()) << messages::AfterSend(outcome, path);
    const std::string copy = outcome.attachment;
    const std::string downloads = desktop.Home() + "/Downloads/Vantoro mail/";
    ASSERT_EQ(copy.rfind(downloads, 0), 0u) << copy;
    EXPECT_EQ(fixtures::ReadFile(copy), bytes);
    const std::vector<std::string> args = desktop.Programs().Arguments("flatpak");
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 2),
              (std::vector<std::string>{"run", "--branch=stable", "--arch=x86_64",
                                        "--command=thunderbird", "--file-forwarding",
                                        "org.mozilla.Thunderbird"}));
    const Received got = AsThunderbirdReadsIt({args.end() - 2, args.end()});
    EXPECT_EQ(got.subject, "Tom, Anna.jpg");
    EXPECT_EQ(got.attachments, std::vector<std::string>{copy});
}

TEST_F(MailHandOff, AFlatpakProgramThatMayNotReadIsNotStarted) {
    const std::string path = Picture("beach.jpg");
    desktop.SetDefaultMailProgram("org.gnome.Evolution.desktop",
                                  "Name=Evolution\nExec=flatpak run org.gnome.Evolution %U");
    desktop.Programs().Add("xdg-email");
    desktop.Programs().Add("flatpak", 0, "[Context]\nshared=network;ipc;\n");
    const mail::SendOutcome outcome = Send(path, "beach.jpg");
    EXPECT_EQ(outcome.ResultCode(), mail::MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_NE(messages::AfterSend(outcome, path).find("Flatpak"), std::string::npos);
    EXPECT_EQ(desktop.Programs().Arguments("flatpak"),
              (std::vector<std::string>{"info", "--show-permissions", "org.gnome.Evolution"}))
        << "only asked, never started";
}

TEST_F(MailHandOff, ASnapProgramGetsACopyInTheHomeFolder) {
    const std::string path = Picture("beach.jpg");
    desktop.SetDefaultMailProgram("thunderbird_thunderbird.desktop",
                                  "Name=Thunderbird\nX-SnapInstanceName=thunderbird\n"
                                  "Exec=env BAMF_DESKTOP_FILE_HINT=x thunderbird %u");
    desktop.Programs().Add("xdg-email");
    desktop.Programs().Add("thunderbird");
    const mail::SendOutcome outcome = Send(path, "beach.jpg");
    ASSERT_TRUE(outcome.Ok()) << messages::AfterSend(outcome, path);
    const std::string copy = outcome.attachment;
    EXPECT_EQ(copy.rfind(desktop.Home() + "/Downloads/Vantoro mail/", 0), 0u) << copy;
    EXPECT_EQ(AsThunderbirdReadsIt(desktop.Programs().Arguments("thunderbird")).attachments,
              std::vector<std::string>{copy});
}

// How each way a send can end is told: what the mail program's exit code means depends on the
// program, and xdg-email's on whether there is a default mail program at all.
TEST_F(MailHandOff, EachEndOfTheHandOffIsToldWithAReason) {
    const std::string path = Picture("beach.jpg");
    struct Case {
        const char* what;
        const char* id;       // the default's desktop file ID; null for no default
        const char* entry;    // its desktop entry
        const char* program;  // stand-in the entry runs; null for none
        const char* script;   // what that stand-in does
        int xdgEmailExit;
        uint32_t result;
        const char* words;  // in the message; null for a send that went through, with none
    };
    const Case cases[] = {
        // xdg-mime passes over a default whose program is missing; xdg-email then finds no way
        // to open the URL.
        {"default program not installed", "claws-mail.desktop",
         "Name=Claws Mail\nExec=claws-mail-not-here %u", nullptr, nullptr, 4,
         mail::MAPI_E_NOT_SUPPORTED, "No mail program is set up"},
        {"no default, xdg-email finds none", nullptr, nullptr, nullptr, nullptr, 3,
         mail::MAPI_E_NOT_SUPPORTED, "No mail program is set up (xdg-email found no mail program)"},
        {"no default, the desktop's opener fails", nullptr, nullptr, nullptr, nullptr, 4,
         mail::MAPI_E_NOT_SUPPORTED, "No mail program is set up (xdg-email found no mail program)"},
        {"a default that xdg-email runs fails", "recorder.desktop",
         "Name=Recorder\nExec=recorder %u", "recorder", "exit 0", 4, mail::MAPI_E_FAILURE,
         "could not take the picture (xdg-email ended with exit code 4)"},
        {"program refuses", "claws-mail.desktop", "Name=Claws Mail\nExec=claws-mail %u",
         "claws-mail", "exit 1", 0, mail::MAPI_E_FAILURE, "Claws Mail ended with exit code 1"},
        {"Geary hands over to the running Geary", "org.gnome.Geary.desktop",
         "Name=Geary\nExec=geary %U", "geary", "exit 255", 0, mail::SUCCESS_SUCCESS, nullptr},
        {"Geary refuses its arguments", "org.gnome.Geary.desktop", "Name=Geary\nExec=geary %U",
         "geary", "exit 1", 0, mail::MAPI_E_FAILURE, "Geary ended with exit code 1"},
        {"Geary crashes", "org.gnome.Geary.desktop", "Name=Geary\nExec=geary %U", "geary",
         "kill -SEGV $$", 0, mail::MAPI_E_FAILURE, "Geary ended with exit code 139"},
        {"another program's 255 is a failure", "org.gnome.Evolution.desktop",
         "Name=Evolution\nExec=evolution %U", "evolution", "exit 255", 0, mail::MAPI_E_FAILURE,
         "Evolution ended with exit code 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::MailEnvironment own;
        if (c.id != nullptr)
            own.SetDefaultMailProgram(c.id, c.entry);
        own.Programs().Add("xdg-email", c.xdgEmailExit);
        if (c.program != nullptr)
            own.Programs().AddScript(c.program, c.script);
        const mail::SendOutcome outcome = Send(path, "beach.jpg");
        const std::string told = messages::AfterSend(outcome, path);
        EXPECT_EQ(outcome.ResultCode(), c.result) << told;
        if (c.words == nullptr) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_NE(told.find(c.words), std::string::npos) << told;
            EXPECT_NE(told.find(path), std::string::npos) << "names the file: " << told;
        }
    }
}

// xdg-email is looked for at each send: once it is installed, the next send finds it, and
// without it every send says so.
TEST(MailService, XdgEmailIsLookedForAtEachSend) {
    fixtures::StandInPath path;
    const mail::SendOutcome none = Send("/tmp/a.jpg", "a.jpg");
    EXPECT_EQ(none.ResultCode(), mail::MAPI_E_USER_ABORT) << "no xdg-email";
    EXPECT_NE(messages::AfterSend(none, "/tmp/a.jpg").find("xdg-utils"), std::string::npos);
    path.Add("xdg-email");
    EXPECT_EQ(SendFileByMail("/tmp/a.jpg", "a.jpg", true), mail::SUCCESS_SUCCESS);
    EXPECT_FALSE(path.Arguments("xdg-email").empty());
    path.Remove("xdg-email");
    EXPECT_EQ(SendFileByMail("/tmp/a.jpg", "a.jpg", true), mail::MAPI_E_USER_ABORT);
}

// xdg-email without a default mail program (no xdg-mime on PATH).
TEST(MailService, ExitCodesOfXdgEmail) {
    struct Case {
        int exitCode;
        uint32_t result;
    };
    for (const Case& c :
         {Case{0, mail::SUCCESS_SUCCESS}, Case{2, mail::MAPI_E_ATTACHMENT_NOT_FOUND},
          Case{3, mail::MAPI_E_NOT_SUPPORTED}, Case{4, mail::MAPI_E_NOT_SUPPORTED},
          Case{1, mail::MAPI_E_FAILURE}, Case{5, mail::MAPI_E_FAILURE}}) {
        fixtures::StandInPath path;
        path.Add("xdg-email", c.exitCode);
        const mail::SendOutcome outcome = Send("/tmp/a.jpg", "a.jpg");
        EXPECT_EQ(outcome.ResultCode(), c.result) << "exit " << c.exitCode;
        EXPECT_EQ(outcome.Ok(), c.exitCode == 0);
        EXPECT_EQ(SendFileByMail("/tmp/a.jpg", "a.jpg", true), c.result)
            << "SendFileByMail answers the same code, exit " << c.exitCode;
    }
}

// The window keeps painting while a send waits: what the caller gives to run meanwhile runs
// between the polls.
TEST(MailService, TheWaitRunsWhatTheCallerGives) {
    fixtures::MailEnvironment desktop;
    desktop.Programs().AddScript("xdg-email", "sleep 0.2");
    int idles = 0;
    EXPECT_TRUE(
        SendFileByMailWithOutcome(
            {.attachmentPath = "/tmp/a.jpg", .subject = "a.jpg", .whileWaiting = [&] { ++idles; }})
            .Ok());
    EXPECT_GT(idles, 0);
}

TEST(DesktopEntry, ExecIsSplitByItsQuotingRules) {
    EXPECT_EQ(mail::SplitExec(R"(/usr/bin/thunderbird %u)"),
              (std::vector<std::string>{"/usr/bin/thunderbird"}));
    EXPECT_EQ(mail::SplitExec(R"("/opt/my mail/run" --x="a b" 100%% "q\"\$\\" %F)"),
              (std::vector<std::string>{"/opt/my mail/run", "--x=a b", "100%", "q\"$\\"}));
    EXPECT_EQ(mail::SplitExec("kmail -qwindowtitle %c %i %u", "KMail"),
              (std::vector<std::string>{"kmail", "-qwindowtitle", "KMail"}));
}

TEST(DesktopEntry, OnlyTheMainGroupCountsAndSubfoldersStandForDashes) {
    fixtures::MailEnvironment desktop;
    const std::string folder = desktop.Home() + "/.local/share/applications/vendor";
    mkdir(folder.c_str(), 0700);
    const std::string text =
        "[Desktop Entry]\nName=Mail\nExec=mail --x %u\n"
        "[Desktop Action compose]\nExec=other --compose\n";
    ASSERT_TRUE(fixtures::WriteFile(folder + "/mail.desktop", Bytes(text.begin(), text.end())));
    const std::optional<mail::DesktopEntry> entry = mail::FindDesktopEntry("vendor-mail.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Mail");
    EXPECT_EQ(entry->exec, (std::vector<std::string>{"mail", "--x"}));
    EXPECT_FALSE(mail::FindDesktopEntry("../vendor/mail.desktop"));
}

TEST(SendFolder, EachOneIsNewPrivateAndNeverReplacesAFile) {
    fixtures::TempDir parent;
    const mail::NewSendFolder madeFirst = mail::SendFolder::Create(parent.Path());
    const mail::NewSendFolder madeSecond = mail::SendFolder::Create(parent.Path());
    ASSERT_TRUE(madeFirst.folder && madeSecond.folder) << madeFirst.result.error;
    EXPECT_TRUE(madeFirst.result.Ok());
    mail::SendFolder* first = madeFirst.folder.get();
    mail::SendFolder* second = madeSecond.folder.get();
    EXPECT_NE(first->Path(), second->Path());
    struct stat st {};
    ASSERT_EQ(lstat(first->Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const Bytes one = {1, 1, 1};
    const Bytes two = {2, 2};
    EXPECT_TRUE(first->WriteNewFile("same.jpg", one.data(), one.size()).Ok());
    EXPECT_TRUE(second->WriteNewFile("same.jpg", two.data(), two.size()).Ok());
    EXPECT_EQ(fixtures::ReadFile(first->File("same.jpg")), one);
    EXPECT_EQ(fixtures::ReadFile(second->File("same.jpg")), two);
    EXPECT_EQ(first->WriteNewFile("same.jpg", two.data(), two.size()),
              (platform::Result{platform::Reason::CannotWrite, EEXIST}));
    EXPECT_EQ(fixtures::ReadFile(first->File("same.jpg")), one);

    // A link planted under the name is neither followed nor replaced.
    const std::string victim = parent.File("victim");
    ASSERT_TRUE(fixtures::WriteFile(victim, one));
    ASSERT_EQ(symlink(victim.c_str(), first->File("planted.jpg").c_str()), 0);
    EXPECT_FALSE(first->WriteNewFile("planted.jpg", two.data(), two.size()).Ok());
    EXPECT_FALSE(first->CopyNewFile("copy.jpg", first->File("planted.jpg")).Ok());
    EXPECT_EQ(fixtures::ReadFile(victim), one);
    EXPECT_EQ(first->WriteNewFile("a/b.jpg", two.data(), two.size()),
              (platform::Result{platform::Reason::CannotWrite, EINVAL}));
}

TEST(SendFolder, OnlyOwnOldFoldersAreCleared) {
    fixtures::TempDir parent;
    const mail::NewSendFolder madeOld = mail::SendFolder::Create(parent.Path());
    const mail::NewSendFolder madeRecent = mail::SendFolder::Create(parent.Path());
    ASSERT_TRUE(madeOld.folder && madeRecent.folder);
    mail::SendFolder* old = madeOld.folder.get();
    mail::SendFolder* recent = madeRecent.folder.get();
    const Bytes bytes = {7};
    ASSERT_TRUE(old->WriteNewFile("a.jpg", bytes.data(), bytes.size()).Ok());
    ASSERT_TRUE(recent->WriteNewFile("a.jpg", bytes.data(), bytes.size()).Ok());
    // An old-looking link to a folder of someone's files, and an old folder of another name.
    fixtures::TempDir elsewhere;
    ASSERT_TRUE(fixtures::WriteFile(elsewhere.File("keep.jpg"), bytes));
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), parent.File("vantoro-mail-link").c_str()), 0);
    const std::string other = parent.File("other-folder");
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    const time_t longAgo = time(nullptr) - mail::kSendFolderMaxAgeSeconds - 60;
    const struct timeval times[2] = {{longAgo, 0}, {longAgo, 0}};
    for (const std::string& path : {old->Path(), other})
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    ASSERT_EQ(lutimes(parent.File("vantoro-mail-link").c_str(), times), 0);

    mail::ClearOldSendFolders(parent.Path(), mail::kSendFolderMaxAgeSeconds);
    struct stat st {};
    EXPECT_NE(lstat(old->Path().c_str(), &st), 0) << "old and ours: cleared";
    EXPECT_EQ(lstat(recent->Path().c_str(), &st), 0) << "a compose window may still read it";
    EXPECT_EQ(lstat(other.c_str(), &st), 0);
    EXPECT_EQ(fixtures::ReadFile(elsewhere.File("keep.jpg")), bytes) << "the link not followed";
}

// The clean-up runs at a run's first send into a folder, and not again in the same run: a folder
// that has grown old since stays until a later run.
TEST(SendFolder, OldFoldersAreClearedAtTheFirstSendOfARunOnly) {
    fixtures::TempDir parent;  // new, so that no send of this run has used it yet
    const auto makeOld = [&](const std::string& name) {
        const std::string path = parent.File(name);
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        const time_t longAgo = time(nullptr) - mail::kSendFolderMaxAgeSeconds - 60;
        const struct timeval times[2] = {{longAgo, 0}, {longAgo, 0}};
        EXPECT_EQ(utimes(path.c_str(), times), 0);
        return path;
    };
    const std::string before = makeOld("vantoro-mail-before");
    const mail::NewSendFolder first = mail::SendFolder::Create(parent.Path());
    ASSERT_TRUE(first.folder) << first.result.error;
    struct stat st {};
    EXPECT_NE(lstat(before.c_str(), &st), 0) << "cleared at the first send";

    const std::string since = makeOld("vantoro-mail-since");
    const mail::NewSendFolder second = mail::SendFolder::Create(parent.Path());
    ASSERT_TRUE(second.folder) << second.result.error;
    EXPECT_EQ(lstat(since.c_str(), &st), 0) << "not cleared again in the same run";
    EXPECT_EQ(lstat(first.folder->Path().c_str(), &st), 0);
}

TEST(MailClient, TheProgramAndItsSandboxAreToldFromTheDesktopEntry) {
    struct Case {
        const char* lines;
        mail::MailClientKind kind;
        mail::Sandbox sandbox;
        const char* flatpakApp;
        std::vector<std::string> command;
    };
    using mail::MailClientKind;
    using mail::Sandbox;
    const Case cases[] = {
        {"Exec=/usr/bin/thunderbird %u",
         MailClientKind::Thunderbird,
         Sandbox::None,
         "",
         {"/usr/bin/thunderbird"}},
        {"Exec=/opt/betterbird/betterbird %u",
         MailClientKind::Thunderbird,
         Sandbox::None,
         "",
         {"/opt/betterbird/betterbird"}},
        {"Exec=/snap/bin/thunderbird %u",
         MailClientKind::Thunderbird,
         Sandbox::Snap,
         "",
         {"/snap/bin/thunderbird"}},
        {"X-Flatpak=org.mozilla.Thunderbird\nExec=/usr/bin/flatpak run --branch=stable "
         "--arch=x86_64 --command=thunderbird --file-forwarding org.mozilla.Thunderbird @@u %u @@",
         MailClientKind::Thunderbird,
         Sandbox::Flatpak,
         "org.mozilla.Thunderbird",
         {"/usr/bin/flatpak", "run", "--branch=stable", "--arch=x86_64", "--command=thunderbird",
          "--file-forwarding", "org.mozilla.Thunderbird"}},
        {"Exec=flatpak run org.claws_mail.Claws-Mail %u",
         MailClientKind::ClawsMail,
         Sandbox::Flatpak,
         "org.claws_mail.Claws-Mail",
         {"flatpak", "run", "org.claws_mail.Claws-Mail"}},
        {"Exec=claws-mail --compose %u",
         MailClientKind::ClawsMail,
         Sandbox::None,
         "",
         {"claws-mail"}},
        {"Exec=env GDK_BACKEND=x11 geary %U",
         MailClientKind::Geary,
         Sandbox::None,
         "",
         {"env", "GDK_BACKEND=x11", "geary"}},
        // Its title option would name the compose window "KMail" instead of the subject.
        {"Exec=kmail -qwindowtitle %c %u", MailClientKind::KMail, Sandbox::None, "", {"kmail"}},
        {"Exec=/tmp/recorder %u", MailClientKind::Other, Sandbox::None, "", {"/tmp/recorder"}},
    };
    fixtures::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string path = dir.File("entry.desktop");
        const std::string text = std::string("[Desktop Entry]\nName=Mail\n") + c.lines + "\n";
        ASSERT_TRUE(fixtures::WriteFile(path, Bytes(text.begin(), text.end())));
        const std::optional<mail::DesktopEntry> entry = mail::ReadDesktopEntry(path);
        ASSERT_TRUE(entry);
        const mail::MailClient client = mail::ClientFromEntry(*entry);
        EXPECT_EQ(client.kind, c.kind);
        EXPECT_EQ(client.sandbox, c.sandbox);
        EXPECT_EQ(client.flatpakApp, c.flatpakApp);
        EXPECT_EQ(client.command, c.command);
    }
}
