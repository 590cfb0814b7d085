// How the imaging layer reports a failure: a reason of its own, with the system's errno when
// memory could not be had.
#pragma once

#include "platform/Result.h"

namespace imaging {

/// Why an imaging operation failed.
enum class Reason {
    None,           ///< it did not fail
    BadSize,        ///< a size is negative, or a picture to be drawn has no area
    OverBudget,     ///< the bitmap would take more than PictureMemoryLimit()
    OutOfMemory,    ///< the memory for the bitmap could not be had (errno)
    OutsideBitmap,  ///< a rectangle does not lie within its bitmap
    IndexedTarget,  ///< the stretch was asked to draw into an 8-bit bitmap
};

/// What an imaging operation did: Ok, or a reason (with the errno behind OutOfMemory).
using Result = platform::ResultOf<Reason>;

}  // namespace imaging
