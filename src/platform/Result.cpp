/*
 * Builds failure results whose errno is never zero.
 */
#include "platform/Result.h"

#include <cerrno>

namespace platform {

Result SystemFailure(Reason reason, int error) {
    // An errno of 0 becomes EIO.
    return {reason, error != 0 ? error : EIO};
}

}  // namespace platform
