#include "PictureResult.h"

namespace picture {

Result FromPlatform(const platform::Result& result) {
    switch (result.reason) {
        case platform::Reason::None:
            return {};
        case platform::Reason::CannotOpen:
            return {Reason::CannotOpen, result.error};
        case platform::Reason::CannotWrite:
            return {Reason::CannotWrite, result.error};
        default:
            // The picture core only reads and writes files (it starts no programs), so what is
            // left is a read that broke off.
            return {Reason::CannotRead, result.error};
    }
}

}  // namespace picture
