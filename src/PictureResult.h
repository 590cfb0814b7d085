// How the picture core reports a failure: the system's reasons, carried up from the platform,
// and the picture's own.
#pragma once

#include "platform/Result.h"

namespace picture {

/// Why a picture command failed.
enum class Reason {
    None,             ///< it did not fail
    CannotOpen,       ///< the file could not be opened (errno)
    CannotRead,       ///< reading the file broke off (errno)
    CannotWrite,      ///< a file could not be written or put in place (errno)
    CannotEncode,     ///< the picture could not be encoded as JPEG
    FileTooLarge,     ///< the file is larger than the memory one picture may take
    PictureTooLarge,  ///< the picture's bitmap would need more memory than one picture may take
    NotJpeg,          ///< no JPEG data, a damaged header, or 450 bytes or less
    TooManyScans,     ///< a progressive file with more scans than any real picture has
    Undecodable,      ///< the header reads but not a single row of pixels decodes
    Hollow,           ///< far too few bytes for the picture the header claims: nearly all missing
    TooSmall,         ///< a side of the shrunk picture would be 0 pixels
    OutOfMemory,      ///< the memory for the shrunk picture could not be had
    SameFile,         ///< the chosen name reaches the opened file
};

/// What a picture command did: Ok, or a reason with the errno behind it.
using Result = platform::ResultOf<Reason>;

/// The result of a file operation of the platform as the picture core's: the same reason, with
/// the same errno.
[[nodiscard]] Result FromPlatform(const platform::Result& result);

}  // namespace picture
