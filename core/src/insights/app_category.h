// Which kind of application an app id belongs to, for the insights screen.
#pragma once

#include <string_view>

#include "core/src/records/history_entry.h"

namespace kiv::core {

// Known programs by their Windows file name, macOS bundle id or Linux program
// name (compared lower-cased), then "chatgpt", "claude" or "gemini" anywhere
// in the id for AI chats and "mail" anywhere for e-mail; everything else is
// other.
AppCategory app_category(std::string_view app_id);

// "AI chats", "Personal messages", ... as the insights screen shows them.
std::string_view app_category_title(AppCategory category);

}  // namespace kiv::core
