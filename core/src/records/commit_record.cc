/*
 * Writes a commit as JSON through a table that pairs each member with its key.
 */
#include "core/src/records/commit_record.h"

namespace kiv::core {

std::string write_commit_record(const CommitRecord& record) { return json::write_text(record); }

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<CommitRecord>> RecordTable<CommitRecord>::fields() {
  // Static, because the returned span points into the array after the call.
  static const FieldDef<CommitRecord> k[] = {
      field<&CommitRecord::word>("word"),
      field<&CommitRecord::phonetic>("phonetic"),
      field<&CommitRecord::picked_by_user>("pickedByUser"),
  };
  return k;
}

}  // namespace kiv::core::json
