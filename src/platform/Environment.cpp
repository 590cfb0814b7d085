/*
 * Reads environment variables with fallbacks and derives the temporary, data and download folders
 * from them. An unset variable and a variable set to nothing are treated alike, because each
 * caller tests for an empty value.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <fstream>

#include "platform/SplitList.h"

namespace platform {

std::string EnvironmentValue(const char* name, const char* whenUnset) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : whenUnset;
}

std::string TemporaryFolder() {
    const std::string base = EnvironmentValue("TMPDIR");
    return !base.empty() ? base : "/tmp";
}

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset and HOME=/home/u, this gives /home/u/.local/share.
    folders.push_back(!dataHome.empty() ? dataHome : EnvironmentValue("HOME") + "/.local/share");
    const std::string dataDirs = EnvironmentValue("XDG_DATA_DIRS");
    for (const std::string& folder :
         SplitList(!dataDirs.empty() ? dataDirs : "/usr/local/share:/usr/share", ':')) {
        // Empty pieces, from "a::b" or from a leading or trailing colon, are skipped.
        if (!folder.empty())
            folders.push_back(folder);
    }
    return folders;
}

std::string DownloadFolder() {
    const std::string home = EnvironmentValue("HOME");
    const std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
    std::ifstream dirs((!configHome.empty() ? configHome : home + "/.config") + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        // The file's one form: XDG_DOWNLOAD_DIR="$HOME/Downloads" or an absolute path.
        const std::string key = "XDG_DOWNLOAD_DIR=\"";
        // The size test rejects a line that is just the key, whose last character is the opening
        // quote.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With HOME=/home/u, "$HOME/Downloads" becomes "/home/u/Downloads".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A relative value is ignored, and the search goes on with the next line.
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return home + "/Downloads";
}

}  // namespace platform
