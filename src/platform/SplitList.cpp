/*
 * Cuts a text at every separator, keeping empty parts.
 */
#include "platform/SplitList.h"

namespace platform {

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end = text.find(separator); end != std::string::npos;
         end = text.find(separator, start)) {
        // Adjacent separators give an empty substring here.
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The text after the last separator is always added, so "a," gives "a" and "", and "" gives
    // one empty part.
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace platform
