// Line splitting shared by the text readers of the engine and its data tools.
#pragma once

#include <string_view>

namespace kiv::core {

// Calls on_line with each line of the text, without its LF and a CR right
// before the LF. A final LF starts no further line; an empty text has none.
template <class OnLine>
void for_each_line(std::string_view text, OnLine on_line) {
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    const bool has_line_feed = end != std::string_view::npos;
    if (!has_line_feed) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (has_line_feed && line.ends_with('\r')) line.remove_suffix(1);
    on_line(line);
    begin = has_line_feed ? end + 1 : end;
  }
}

}  // namespace kiv::core
