#include "core/src/records/learning.h"

#include "core/src/base/file_io.h"

namespace kiv::core {

Result<Learned> read_learned(std::string_view text) { return json::read_text<Learned>(text); }

Status write_learned(const std::filesystem::path& path, const Learned& learned) {
  return replace_file(path, json::write_text(learned, json::Form::Pretty));
}

Shared read_shared(const std::filesystem::path& path) {
  const Result<std::string> file = read_text_file(path);
  if (!file.ok() && !file.failed_with(ErrorCode::NotUtf8)) return Shared{};
  if (file.ok()) {
    Result<Shared> shared = json::read_text<Shared>(*file);
    if (shared.ok()) return std::move(shared).value();
  }
  // Not UTF-8 or not a Shared. If it cannot be moved, the next write
  // replaces it all the same: the record only keeps a week from being sent
  // twice.
  (void)set_aside(path);
  return Shared{};
}

Status write_shared(const std::filesystem::path& path, const Shared& shared) {
  return replace_file(path, json::write_text(shared, json::Form::Pretty));
}

Result<Report> read_report(std::string_view text) { return json::read_text<Report>(text); }

std::string write_report(const Report& report) { return json::write_text(report); }

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<Learned>> RecordTable<Learned>::fields() {
  static const FieldDef<Learned> k[] = {
      field<&Learned::words>("words"),
      field<&Learned::pairs>("pairs"),
      field<&Learned::new_words>("newWords"),
      field<&Learned::seeded>("seeded"),
  };
  return k;
}

std::span<const FieldDef<Shared>> RecordTable<Shared>::fields() {
  static const FieldDef<Shared> k[] = {
      field<&Shared::week>("week"),
      field<&Shared::words>("words"),
      field<&Shared::pairs>("pairs"),
  };
  return k;
}

std::span<const FieldDef<Report>> RecordTable<Report>::fields() {
  static const FieldDef<Report> k[] = {
      field<&Report::install_id>("installId", kRequired),
      field<&Report::platform>("platform", kRequired),
      field<&Report::version>("version", kRequired),
      field<&Report::week>("week", kRequired),
      field<&Report::words>("words", kRequired),
      field<&Report::pairs>("pairs", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json
