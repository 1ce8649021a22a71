#pragma once
// Text from outside (keys, documents, file names) shown in log lines and answers. Any byte
// sequence must be shown safely: a viewer expecting UTF-8 never chokes on it, and a line feed
// or a terminal control inside it can neither start a forged line nor redraw the screen.
#include <string>
#include <string_view>

namespace engine {

bool IsValidUtf8(std::string_view text);

// `text` with every byte that is not part of valid UTF-8 written as \xNN and every control
// character (C0, DEL, C1, the bidirectional controls, the line and paragraph separators)
// written as an escape (\n, \r, \t, \0, \xNN, \u0085, \u202e). With keepLineFeeds, line
// feeds stay (answers of several lines).
std::string ShowSafely(std::string_view text, bool keepLineFeeds = false);

}  // namespace engine
