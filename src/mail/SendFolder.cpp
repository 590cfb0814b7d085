#include "mail/SendFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "platform/FileNames.h"

namespace mail {

namespace {

constexpr const char* kPrefix = "vantoro-mail-";

// Opens path as a folder that is the user's own and private; a link there is refused.
int OpenOwnFolder(const std::string& path, int* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        *error = EPERM;
        close(fd);
        return -1;
    }
    return fd;
}

int WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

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

std::unique_ptr<SendFolder> SendFolder::Create(const std::string& parent, int* error) {
    static std::set<std::string> cleared;
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = errno;
        return nullptr;
    }
    if (cleared.insert(parent).second)
        ClearOldSendFolders(parent, kSendFolderMaxAgeSeconds);
    std::string pattern = parent + "/" + kPrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = errno;
        return nullptr;
    }
    // mkdtemp made it 0700; the check also catches a link swapped in since.
    const int fd = OpenOwnFolder(pattern, error);
    if (fd < 0)
        return nullptr;
    *error = 0;
    return std::unique_ptr<SendFolder>(new SendFolder(pattern, fd));
}

SendFolder::~SendFolder() {
    close(fd_);
}

int SendFolder::WriteNewFile(const std::string& name, const void* data, size_t size) {
    if (name.empty() || name.find('/') != std::string::npos)
        return EINVAL;
    const int fd =
        openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, data, size);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    // A file left half written would be mailed as a broken picture.
    if (error != 0)
        unlinkat(fd_, name.c_str(), 0);
    return error;
}

int SendFolder::CopyNewFile(const std::string& name, const std::string& from) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st {};
    std::string data;
    int error = fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    close(in);
    return error != 0 ? error : WriteNewFile(name, data.data(), data.size());
}

std::string TemporaryFolder() {
    const std::string base = platform::EnvironmentValue("TMPDIR");
    return !base.empty() ? base : "/tmp";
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
