// Reading and writing a whole run of bytes of a file, however the system splits the calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Result.h"

namespace platform {

/// How many bytes ReadFully or WriteFully moved, and how it ended.
struct [[nodiscard]] Transfer {
    size_t count = 0;
    /// Ok, or CannotRead or CannotWrite with the errno of the call that failed.
    Result result;
};

/// Reads count bytes of the open file fd, from offset on, into buffer: a call that the system
/// interrupts or cuts short is made again for the rest, and no call asks for more than ssize_t
/// can count. Fewer than count bytes with Ok only at the end of the file.
Transfer ReadFully(int fd, void* buffer, size_t count, uint64_t offset);

/// Writes count bytes from buffer into the open file fd at offset, in the same way. A call that
/// writes nothing counts as a full device (ENOSPC).
Transfer WriteFully(int fd, const void* buffer, size_t count, uint64_t offset);

}  // namespace platform
