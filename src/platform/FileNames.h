// The parts of a file's name.
#pragma once

#include <string>

namespace platform {

/// The file-name part of path: everything after its last "/", or the whole path when it has
/// none. On Linux a backslash or a colon is an ordinary character of a file name.
[[nodiscard]] std::string FileNamePart(const std::string& path);

/// The folder part of path: everything before its last "/"; "/" for a file in the root folder
/// and "." when path has no "/".
[[nodiscard]] std::string FolderPart(const std::string& path);

}  // namespace platform
