/*
 * Builds startup ids from the process id, the host name, the program's file name, a per-process
 * start count and the click's timestamp. Host and program names are first reduced to characters
 * that need no quoting.
 */
#include "platform/StartupId.h"

#include <unistd.h>

#include <atomic>
#include <climits>

#include "platform/FileNames.h"

namespace platform {

namespace {

// Only letters, digits, '.', '_' and '-', so that the id needs no quoting in a startup message.
std::string IdPart(const std::string& text) {
    // For example, "my app" becomes "my_app".
    std::string part;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        part.push_back(plain ? c : '_');
    }
    // An empty result, from an empty name, becomes "program" so the id never has an empty field.
    return part.empty() ? "program" : part;
}

}  // namespace

std::string NewStartupId(const std::string& program, uint32_t timestamp) {
    // Atomic, so two starts made at once from different threads still get different counts.
    static std::atomic<unsigned> starts{0};
    char host[HOST_NAME_MAX + 1] = {};
    // One byte is kept back so the name stays terminated even if the system cuts it short; on
    // failure the host part ends up as "program".
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return "vantoro-" + std::to_string(getpid()) + "-" + IdPart(host) + "-" +
           IdPart(FileNamePart(program)) + "-" + std::to_string(++starts) + "_TIME" +
           std::to_string(timestamp);
}

}  // namespace platform
