/*
 * Finds and parses freedesktop desktop entries. ApplicationFolders builds the ordered list of
 * search folders. FindDesktopEntry tries the ID, and each variant with one dash turned into a
 * subfolder, in every folder; the first regular file found settles the result. ReadDesktopEntry
 * keeps a few keys from the "[Desktop Entry]" group, unescaping their values, and SplitExec turns
 * Exec into an argument list.
 */
#include "mail/DesktopEntry.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/Environment.h"

namespace mail {

namespace {

// The escapes of a desktop entry's string values: \s \n \t \r \\.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash as the last character is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                out.push_back(' ');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            // An unknown escape keeps both characters, so "\;" stays "\;" for SplitExec.
            default:
                out.push_back('\\');
                out.push_back(next);
        }
    }
    return out;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as a file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> data = platform::DataFolders();
    const std::string home = platform::EnvironmentValue("HOME");
    // The Flatpak exports go after the data folders and only when not already listed, so an entry
    // in an earlier folder takes precedence.
    for (const std::string& exports : {home + "/.local/share/flatpak/exports/share",
                                       std::string("/var/lib/flatpak/exports/share")}) {
        if (std::find(data.begin(), data.end(), exports) == data.end())
            data.push_back(exports);
    }
    std::vector<std::string> folders;
    for (std::string& dir : data) {
        // Trailing slashes are trimmed, but a lone "/" is kept, so "/usr/share/" gives
        // "/usr/share/applications".
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        folders.push_back(dir + "/applications");
    }
    return folders;
}

std::optional<DesktopEntry> FindDesktopEntry(const std::string& id) {
    // Rejecting "/" and dot names keeps the joined path inside each folder.
    if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
        return std::nullopt;
    for (const std::string& folder : ApplicationFolders()) {
        // "vendor-app.desktop" may also live as vendor/app.desktop; try each "-" as a folder.
        std::vector<std::string> names = {id};
        // "a-b-c.desktop" also tries "a/b-c.desktop" and "a-b/c.desktop". Only one dash becomes a
        // slash in each name.
        for (size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1))
            names.push_back(id.substr(0, dash) + "/" + id.substr(dash + 1));
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            if (!IsFile(path))
                continue;
            std::optional<DesktopEntry> entry = ReadDesktopEntry(path);
            if (entry)
                entry->id = id;
            // Returns even when reading fails, so the first existing file ends the search.
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    bool inMain = false;
    std::optional<std::string> exec;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other group header ends the main group, and keys before the first header are
            // ignored.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMain || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        // Spaces around "=" are trimmed. A key such as "Name[de]" matches none of the keys below,
        // and a repeated key overwrites the earlier value.
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        const std::string value = Unescape(line.substr(start));
        if (key == "Exec") {
            exec = value;
        } else if (key == "Name") {
            entry.name = value;
        } else if (key == "X-Flatpak") {
            entry.flatpakApp = value;
        } else if (key == "X-SnapInstanceName") {
            entry.snapName = value;
        }
    }
    if (exec)
        entry.exec = SplitExec(*exec, entry.name, path);
    if (entry.exec.empty())
        return std::nullopt;
    // Flatpak's file forwarding marks go with the field codes between them.
    std::erase_if(entry.exec, [](const std::string& a) { return a == "@@" || a == "@@u"; });
    // "/snap/bin/foo" gives snapName "foo". The 10 is the length of that prefix.
    if (entry.snapName.empty() && entry.exec[0].rfind("/snap/bin/", 0) == 0)
        entry.snapName = entry.exec[0].substr(10);
    return entry;
}

std::vector<std::string> SplitExec(const std::string& value, const std::string& name,
                                   const std::string& file) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < value.size() &&
                       std::string("\"`$\\").find(value[i + 1]) != std::string::npos) {
                current.push_back(value[++i]);
            } else {
                current.push_back(c);
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument)
                args.push_back(current);
            current.clear();
            inArgument = false;
            continue;
        }
        // A quote or a field code starts an argument even when it adds no characters. Such empty
        // arguments are removed at the end.
        inArgument = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '%' && i + 1 < value.size()) {
            // The codes for files and URLs stand for what the launcher fills in; we give our
            // own arguments instead.
            const char code = value[++i];
            if (code == '%')
                current.push_back('%');
            else if (code == 'c')
                current += name;
            else if (code == 'k')
                current += file;
        } else {
            current.push_back(c);
        }
    }
    // Flushes the last argument when there is no trailing space. An unclosed quote runs to the end
    // of the value.
    if (inArgument)
        args.push_back(current);
    // An argument that was nothing but a field code is gone entirely.
    std::erase_if(args, [](const std::string& a) { return a.empty(); });
    return args;
}

}  // namespace mail
