#include "mail/SendFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "platform/ReadWrite.h"

namespace mail {

namespace {

using platform::Reason;
using platform::Result;
using platform::SystemFailure;

constexpr const char* kPrefix = "vantoro-mail-";

// A listing of the open folder fd, which it takes over (and closes when it cannot list); null
// when fd is not an open folder.
DIR* ListFolder(int fd) {
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr)
        close(fd);
    return dir;
}

// Empties and removes the folder entry name of parentFd; only regular files and links are
// removed from it (a link is removed, never followed), so a planted folder inside stays.
void RemoveSendFolder(int parentFd, const char* name) {
    DIR* dir = ListFolder(openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir == nullptr)
        return;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir);
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

}  // namespace

NewSendFolder SendFolder::Create(const std::string& parent) {
    // The parents cleared in this run. Once per run on purpose: a folder that grows old while
    // the program runs may still be open in a compose window of this run.
    static std::set<std::string> cleared;
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        return {nullptr, SystemFailure(Reason::CannotWrite, errno)};
    if (cleared.insert(parent).second)
        ClearOldSendFolders(parent, kSendFolderMaxAgeSeconds);
    std::string pattern = parent + "/" + kPrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return {nullptr, SystemFailure(Reason::CannotWrite, errno)};
    // mkdtemp made it 0700 and the user's own; the check also catches a link swapped in since.
    const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, SystemFailure(Reason::CannotWrite, errno)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return {nullptr, SystemFailure(Reason::CannotWrite, EPERM)};
    }
    return {std::unique_ptr<SendFolder>(new SendFolder(pattern, fd)), {}};
}

SendFolder::~SendFolder() {
    close(fd_);
}

Result SendFolder::WriteNewFile(const std::string& name, const void* data, size_t size) {
    if (name.empty() || name.find('/') != std::string::npos)
        return SystemFailure(Reason::CannotWrite, EINVAL);
    const int fd =
        openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return SystemFailure(Reason::CannotWrite, errno);
    int error = platform::WriteFully(fd, data, size, 0).result.error;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    // A file left half written would be mailed as a broken picture.
    if (error == 0)
        return {};
    unlinkat(fd_, name.c_str(), 0);
    return SystemFailure(Reason::CannotWrite, error);
}

Result SendFolder::CopyNewFile(const std::string& name, const std::string& from) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return SystemFailure(Reason::CannotOpen, errno);
    struct stat st {};
    std::string data;
    const int notAFile = fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (notAFile != 0) {
        close(in);
        return SystemFailure(Reason::CannotOpen, notAFile);
    }
    char buffer[65536];
    platform::Transfer read;
    do {
        read = platform::ReadFully(in, buffer, sizeof buffer, data.size());
        data.append(buffer, read.count);
    } while (read.result.Ok() && read.count == sizeof buffer);
    close(in);
    if (!read.result.Ok())
        return read.result;
    return WriteNewFile(name, data.data(), data.size());
}

void ClearOldSendFolders(const std::string& parent, long maxAgeSeconds) {
    DIR* dir = ListFolder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir == nullptr)
        return;
    const int fd = dirfd(dir);
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != geteuid() || now - st.st_mtime <= maxAgeSeconds) {
            continue;
        }
        RemoveSendFolder(fd, name.c_str());
    }
    closedir(dir);
}

}  // namespace mail
