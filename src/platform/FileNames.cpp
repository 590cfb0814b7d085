/*
 * Splits a path at its last "/": "/a/b.jpg" gives "b.jpg" and "/a", and "/a/" gives an empty file
 * name.
 */
#include "platform/FileNames.h"

namespace platform {

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace platform
