// The last commit of a composer: what was committed, the plain conversion it
// was made for, and whether the user moved the selection to it. The engine
// only writes it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct CommitRecord {
  std::string word;
  std::string phonetic;
  bool picked_by_user = false;

  bool operator==(const CommitRecord&) const = default;
};

// One compact object. A composer without a commit hands out no text at all,
// so there is no form for "none".
std::string write_commit_record(const CommitRecord& record);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<CommitRecord> {
  static constexpr std::string_view kName = "CommitRecord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<CommitRecord>> fields();
};

}  // namespace kiv::core::json
