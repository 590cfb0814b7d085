// The one shape in which the picture core and the platform services report a failure: a reason,
// and the system's errno where the system gave one.
#pragma once

namespace platform {

/// Why an operation failed.
enum class Reason {
    None,             ///< it did not fail
    CannotOpen,       ///< a file could not be opened (errno)
    CannotRead,       ///< reading a file broke off (errno)
    CannotWrite,      ///< a file could not be written or put in place (errno)
    FileTooLarge,     ///< the file is larger than the memory one picture may take
    PictureTooLarge,  ///< the picture's bitmap would need more memory than one picture may take
    NotJpeg,          ///< no JPEG data, a damaged header, or 450 bytes or less
    TooManyScans,     ///< a progressive file with more scans than any real picture has
    Undecodable,      ///< the header reads but not a single row of pixels decodes
    Hollow,           ///< far too few bytes for the picture the header claims: nearly all missing
    NoPercent,        ///< no shrink percentage is chosen
    TooSmall,         ///< a side of the shrunk picture would be 0 pixels
    OutOfMemory,      ///< the memory for the shrunk picture could not be had
    SameFile,         ///< the chosen name reaches the opened file
};

/// What an operation that can fail did: Ok, or a reason with the errno behind it (0 when the
/// reason has none).
struct [[nodiscard]] Result {
    Reason reason = Reason::None;
    int error = 0;

    [[nodiscard]] bool Ok() const { return reason == Reason::None; }
    bool operator==(const Result&) const = default;
};

/// A failure that the system reported with errno error; one that left no errno counts as an
/// input/output error (EIO), so that every system failure has a cause to name.
[[nodiscard]] Result SystemFailure(Reason reason, int error);

}  // namespace platform
