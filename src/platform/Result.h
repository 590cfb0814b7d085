// The one shape in which a layer reports a failure: a reason of that layer's own, and the
// system's errno where the system gave one. The platform's reasons are the operating system's.
#pragma once

namespace platform {

/// Why an operation of the operating system failed.
enum class Reason {
    None,         ///< it did not fail
    CannotOpen,   ///< a file could not be opened (errno)
    CannotRead,   ///< reading a file broke off (errno)
    CannotWrite,  ///< a file could not be written or put in place (errno)
    CannotStart,  ///< a program could not be started (errno)
    CannotWait,   ///< a started program could not be waited for (errno)
    TimedOut,     ///< a program had not ended when the time given to wait for it was up
};

/// What an operation that can fail did: Ok, or a reason (from ReasonType, whose None means it
/// did not fail) with the errno behind it (0 when the reason has none).
template <class ReasonType>
struct [[nodiscard]] ResultOf {
    ReasonType reason = ReasonType::None;
    int error = 0;

    [[nodiscard]] bool Ok() const { return reason == ReasonType::None; }
    bool operator==(const ResultOf&) const = default;
};

/// What an operation of the operating system did.
using Result = ResultOf<Reason>;

/// A failure that the system reported with errno error; one that left no errno counts as an
/// input/output error (EIO), so that every system failure has a cause to name.
[[nodiscard]] Result SystemFailure(Reason reason, int error);

}  // namespace platform
