#include "PictureResult.h"

namespace picture {

Result FromPlatform(const platform::Result& result) {
    switch (result.reason) {
        case platform::Reason::None:
            return {};
        case platform::Reason::CannotOpen:
            return {Reason::CannotOpen, result.error};
        case platform::Reason::CannotRead:
            return {Reason::CannotRead, result.error};
        case platform::Reason::CannotWrite:
            return {Reason::CannotWrite, result.error};
    }
    return {Reason::CannotRead, result.error};
}

}  // namespace picture
