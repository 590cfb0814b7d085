// Lists written as one text with a separator: PATH, XDG_DATA_DIRS, a desktop entry's values.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// The parts of text between the separators, every one kept, empty ones too: "a::b" gives
/// "a", "" and "b", and "" gives one empty part. What an empty part means is the caller's.
[[nodiscard]] std::vector<std::string> SplitList(const std::string& text, char separator);

}  // namespace platform
