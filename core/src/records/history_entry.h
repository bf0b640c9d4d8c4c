// Records of the typing history and of its analysis: one saved piece of
// typing (HistoryEntry), the category of an application (AppCategory) and
// the input of one insights computation (InsightsInput), with their JSON
// forms.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

// One stretch of typing in one application, closed by the typing recorder
// and kept by the history store. `id` is 0 until the store assigns one.
struct HistoryEntry {
  int64_t id = 0;
  double started = 0.0;  // Unix seconds of the first keystroke
  double ended = 0.0;    // Unix seconds of the last keystroke
  std::string app_id;
  std::string app_name;
  std::string text;

  bool operator==(const HistoryEntry&) const = default;
};

// In the fixed order of the insights screen.
enum class AppCategory { Ai, Personal, Work, Email, Documents, Web, Other };

inline constexpr std::array<AppCategory, 7> kAppCategories = {
    AppCategory::Ai,        AppCategory::Personal, AppCategory::Work, AppCategory::Email,
    AppCategory::Documents, AppCategory::Web,      AppCategory::Other};

// "ai", "personal", "work", "email", "documents", "web", "other".
std::string_view app_category_key(AppCategory category);

struct InsightsInput {
  std::vector<HistoryEntry> entries;
  std::map<std::string, uint64_t> daily;  // "%Y-%m-%d" -> words typed that day
  std::optional<std::string> today;       // "%Y-%m-%d"; none: the local date now

  bool operator==(const InsightsInput&) const = default;
};

Result<HistoryEntry> read_history_entry(std::string_view text);
// A JSON array of entries; one element that does not read fails the list.
Result<std::vector<HistoryEntry>> read_history_entries(std::string_view text);
// The compact JSON form of one entry (all six keys), and of a list.
std::string write_history_entry(const HistoryEntry& entry);
std::string write_history_entries(const std::vector<HistoryEntry>& entries);

Result<InsightsInput> read_insights_input(std::string_view text);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct EnumNames<AppCategory> {
  static constexpr std::array<std::string_view, 7> kNames = {
      "ai", "personal", "work", "email", "documents", "web", "other"};
};

template <>
struct RecordTable<HistoryEntry> {
  static constexpr std::string_view kName = "HistoryEntry";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<HistoryEntry>> fields();
};

template <>
struct RecordTable<InsightsInput> {
  static constexpr std::string_view kName = "InsightsInput";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<InsightsInput>> fields();
};

}  // namespace kiv::core::json
