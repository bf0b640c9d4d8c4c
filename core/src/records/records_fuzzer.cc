// libFuzzer target: every record reader must reject or accept any text
// without crashing, and a record it accepts must write out and read back to
// the same record, in both forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/src/base/json_fields.h"
#include "core/src/records/history_entry.h"
#include "core/src/records/learning.h"
#include "core/src/records/rule_file.h"
#include "core/src/records/settings.h"
#include "core/src/records/spell_options.h"
#include "core/src/records/suggestions.h"
#include "core/src/records/words.h"

namespace {

using namespace kiv::core;

template <class T>
void round_trip(std::string_view text) {
  Result<T> read = json::read_text<T>(text);
  if (!read.ok()) return;
  for (json::Form form : {json::Form::Compact, json::Form::Pretty}) {
    Result<T> again = json::read_text<T>(json::write_text(*read, form));
    if (!again.ok() || !(*again == *read)) std::abort();
  }
}

// A generic value: its written form is already in key order without
// repeated keys, so reading it again changes nothing.
void generic(std::string_view text) {
  Result<json::Value> read = json::read_text<json::Value>(text);
  if (!read.ok()) return;
  const std::string once = json::write(*read);
  Result<json::Value> again = json::read_text<json::Value>(once);
  if (!again.ok() || json::write(*again) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<Settings>(text);
  round_trip<Suggestions>(text);
  round_trip<std::vector<UserWord>>(text);
  round_trip<std::vector<EnglishWord>>(text);
  round_trip<Learned>(text);
  round_trip<Shared>(text);
  round_trip<Report>(text);
  round_trip<SpellOptions>(text);
  round_trip<std::vector<HistoryEntry>>(text);
  round_trip<InsightsInput>(text);
  round_trip<RuleFile>(text);
  generic(text);
  return 0;
}
