// The environment's settings, and the folders they name: the temporary folder and the
// freedesktop base and user folders.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// The value of the environment variable name; whenUnset when it is not set (a variable set to
/// nothing reads empty).
[[nodiscard]] std::string EnvironmentValue(const char* name, const char* whenUnset = "");

/// The folder for temporary files: $TMPDIR, else /tmp.
[[nodiscard]] std::string TemporaryFolder();

/// The folders of the user's and the system's data, the user's first: $XDG_DATA_HOME (else
/// ~/.local/share), then each of $XDG_DATA_DIRS (else /usr/local/share:/usr/share).
[[nodiscard]] std::vector<std::string> DataFolders();

/// The user's download folder: XDG_DOWNLOAD_DIR from user-dirs.dirs in $XDG_CONFIG_HOME (else
/// ~/.config), else ~/Downloads.
[[nodiscard]] std::string DownloadFolder();

}  // namespace platform
