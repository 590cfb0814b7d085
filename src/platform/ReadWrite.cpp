/*
 * Moves an exact number of bytes between a buffer and a file at an explicit offset, using
 * positioned reads and writes, so the descriptor's own file offset is never used or moved. Each
 * loop asks only for what is left, in chunks no larger than kMaxChunk, and retries calls cut off
 * by a signal.
 */
#include "platform/ReadWrite.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Each call is capped so that sizes never overflow ssize_t.
constexpr size_t kMaxChunk = size_t{1} << 30;

// For example, 3 GiB left gives a 1 GiB chunk, and 100 bytes left gives 100.
size_t Chunk(size_t left) {
    return left < kMaxChunk ? left : kMaxChunk;
}

}  // namespace

Transfer ReadFully(int fd, void* buffer, size_t count, uint64_t offset) {
    Transfer read;
    auto* out = static_cast<uint8_t*>(buffer);
    while (read.count < count) {
        const ssize_t n = ::pread(fd, out + read.count, Chunk(count - read.count),
                                  static_cast<off_t>(offset + read.count));
        // A signal arrived before any byte moved, so the same request is simply made again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.result = SystemFailure(Reason::CannotRead, errno);
            break;
        }
        // Zero bytes means the end of the file: the loop stops with a short count and an Ok
        // result.
        if (n == 0)
            break;
        read.count += static_cast<size_t>(n);
    }
    return read;
}

Transfer WriteFully(int fd, const void* buffer, size_t count, uint64_t offset) {
    Transfer written;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (written.count < count) {
        const ssize_t n = ::pwrite(fd, in + written.count, Chunk(count - written.count),
                                   static_cast<off_t>(offset + written.count));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing would loop forever, so it is turned into a failure with
        // ENOSPC.
        if (n <= 0) {
            written.result = SystemFailure(Reason::CannotWrite, n < 0 ? errno : ENOSPC);
            break;
        }
        written.count += static_cast<size_t>(n);
    }
    return written;
}

}  // namespace platform
