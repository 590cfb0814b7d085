/*
 * Implements the stream kinds over POSIX calls and heap memory. FileReadStream keeps its own
 * position and reads through ReadFully, so the descriptor's offset never matters. FileWriteStream
 * writes into a hidden temporary file in the target's folder, remembers the first write error, and
 * only Commit, by chmod, fsync, close and rename, puts the result in the target's place; the
 * destructor removes the temporary file unless Commit succeeded. MemoryStream grows a realloc'd
 * buffer whose capacity runs ahead of its size.
 */
#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/FileNames.h"
#include "platform/ReadWrite.h"
#include "platform/RuntimeError.h"

namespace platform {

namespace {

// The permission bits a newly created file gets from this process.
unsigned CreationMode() {
    // umask can only be read by setting it, so it is set to 0 and then put back; with a mask of
    // 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

// ---- FileReadStream ----

Opened<FileReadStream> FileReadStream::Open(const std::string& path) {
    // O_NONBLOCK keeps a pipe from blocking the open; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {nullptr, SystemFailure(Reason::CannotOpen, errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, SystemFailure(Reason::CannotOpen, error)};
    }
    // Folders are refused with EISDIR and every other kind of non-regular file with EINVAL.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return {nullptr, SystemFailure(Reason::CannotOpen, S_ISDIR(st.st_mode) ? EISDIR : EINVAL)};
    }
    // Reads should block as usual once the file is known to be regular; if the flags cannot be
    // read they are left as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {
        std::unique_ptr<FileReadStream>(new FileReadStream(fd, static_cast<uint64_t>(st.st_size))),
        {}};
}

FileReadStream::~FileReadStream() {
    ::close(fd_);
}

bool FileReadStream::SetPosition(uint64_t position) {
    // Beyond LLONG_MAX the offset would not fit in off_t; a position past the size is allowed and
    // reads nothing.
    if (position > static_cast<uint64_t>(LLONG_MAX))
        return false;
    position_ = position;
    return true;
}

Transfer FileReadStream::Read(void* buffer, size_t count) {
    const Transfer read = ReadFully(fd_, buffer, count, position_);
    // The position moves by what was actually read, even when the read failed partway.
    position_ += read.count;
    return read;
}

Transfer FileReadStream::Write(const void*, size_t) {
    return {0, SystemFailure(Reason::CannotWrite, EBADF)};
}

// ---- FileWriteStream ----

FileWriteStream::FileWriteStream(int fd, std::string target, std::string temporary, unsigned mode)
    : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)), mode_(mode) {}

Opened<FileWriteStream> FileWriteStream::Create(const std::string& path) {
    // A name ending in '/' can only be a folder.
    if (path.empty() || path.back() == '/')
        return {nullptr, SystemFailure(Reason::CannotWrite, EISDIR)};
    // A symbolic link at the target is written through: the file it points at is replaced,
    // the link itself stays.
    std::string target = path;
    // realpath fails when the target does not exist yet; the path is then kept as given.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    unsigned mode = CreationMode();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {nullptr, SystemFailure(Reason::CannotWrite, EISDIR)};
        // Devices, pipes and sockets are never replaced by a file.
        if (!S_ISREG(st.st_mode))
            return {nullptr, SystemFailure(Reason::CannotWrite, EINVAL)};
        // An existing file keeps its permission bits, setuid, setgid and sticky included; a new
        // one gets the umask-based mode.
        mode = st.st_mode & 07777;
    }
    // The same folder keeps the later rename on one file system, for example /a/b.txt is written
    // as /a/.b.txt.XXXXXX.
    std::string temporary = FolderPart(target) + "/." + FileNamePart(target) + ".XXXXXX";
    // mkostemp replaces the XXXXXX inside temporary itself, so temporary_ ends up holding the real
    // name that is later unlinked or renamed.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {nullptr, SystemFailure(Reason::CannotWrite, errno)};
    return {std::unique_ptr<FileWriteStream>(
                new FileWriteStream(fd, std::move(target), std::move(temporary), mode)),
            {}};
}

FileWriteStream::~FileWriteStream() {
    // Commit sets fd_ to -1 once it has closed the file.
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

bool FileWriteStream::SetPosition(uint64_t position) {
    // Positions only up to the current size, so a write can never leave a hole.
    if (position > size_)
        return false;
    position_ = position;
    return true;
}

Transfer FileWriteStream::Write(const void* buffer, size_t count) {
    Transfer written = WriteFully(fd_, buffer, count, position_);
    position_ += written.count;
    // Like a file opened for writing whose every write cuts it after the written bytes.
    size_ = position_;
    // Truncating drops any bytes past the new end left by earlier writes after a SetPosition back;
    // its failure is reported only if the write itself succeeded.
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0 && written.result.Ok())
        written.result = SystemFailure(Reason::CannotWrite, errno);
    // Commit refuses a file that missed any of its bytes.
    if (!written.result.Ok() && firstError_ == 0)
        firstError_ = written.result.error;
    return written;
}

Transfer FileWriteStream::Read(void*, size_t) {
    return {0, SystemFailure(Reason::CannotRead, EBADF)};
}

Result FileWriteStream::Commit() {
    // A second Commit after a successful one does nothing and succeeds.
    if (committed_)
        return {};
    if (firstError_ != 0)
        return SystemFailure(Reason::CannotWrite, firstError_);
    // The order matters: mode and data are on the device before the rename makes the target name
    // point at them.
    if (::fchmod(fd_, mode_) != 0)
        return SystemFailure(Reason::CannotWrite, errno);
    if (::fsync(fd_) != 0)
        return SystemFailure(Reason::CannotWrite, errno);
    const int fd = fd_;
    // fd_ is cleared before close so the destructor never closes it again, even when close fails.
    fd_ = -1;
    if (::close(fd) != 0)
        return SystemFailure(Reason::CannotWrite, errno);
    // rename replaces the target in one step, so readers see either the old file or the whole new
    // one.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return SystemFailure(Reason::CannotWrite, errno);
    committed_ = true;
    return {};
}

// ---- MemoryStream ----

MemoryStream::~MemoryStream() {
    std::free(data_);
}

bool MemoryStream::Reserve(uint64_t capacity) {
    // The buffer never shrinks.
    if (capacity <= capacity_)
        return true;
    // Keeps the growth in Write, which adds half the capacity, from overflowing size_t.
    if (capacity > SIZE_MAX / 2)
        return false;
    // realloc on a null data_ allocates anew, and on failure leaves the old buffer valid.
    auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
    if (grown == nullptr)
        return false;
    data_ = grown;
    capacity_ = capacity;
    return true;
}

bool MemoryStream::SetSize(uint64_t size) {
    if (!Reserve(size))
        return false;
    // Only bytes beyond the old size are zeroed; shrinking just lowers size_ and keeps the
    // capacity.
    if (size > size_)
        std::memset(data_ + size_, 0, static_cast<size_t>(size - size_));
    size_ = size;
    // Keeps the invariant that the position never passes the size.
    if (position_ > size_)
        position_ = size_;
    return true;
}

bool MemoryStream::SetPosition(uint64_t position) {
    if (position > size_)
        return false;
    position_ = position;
    return true;
}

Transfer MemoryStream::Read(void* buffer, size_t count) {
    // Cannot underflow, since SetPosition and SetSize keep position_ at most size_.
    const uint64_t left = size_ - position_;
    const size_t n = count < left ? count : static_cast<size_t>(left);
    if (n > 0)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return {n, {}};
}

Transfer MemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0)
        return {};
    const uint64_t end = position_ + count;
    if (end > capacity_) {
        // Growth starts at 4096 and goes up by half each step: writing up to byte 5000 into 4096
        // gives 6144.
        uint64_t capacity = capacity_ < 4096 ? 4096 : capacity_;
        while (capacity < end)
            capacity += capacity / 2;
        // Running out of memory here ends the program, like every other failed allocation.
        if (!Reserve(capacity) && !Reserve(end))
            RaiseRuntimeError(kOutOfMemoryError);
    }
    std::memcpy(data_ + position_, buffer, count);
    position_ = end;
    if (end > size_)
        size_ = end;
    return {count, {}};
}

}  // namespace platform
