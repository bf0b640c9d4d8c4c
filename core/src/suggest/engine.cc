// Building the engine and the members that change at run time.
#include "core/src/suggest/engine.h"

#include "core/src/base/json.h"
#include "core/src/base/unicode.h"
#include "core/src/text/spelling_fixes.h"

namespace kiv::core {
namespace {

// A JSON object whose values are all strings; a key given twice keeps its
// later value.
Result<std::unordered_map<std::string, std::string>> read_string_map(std::string_view text,
                                                                     std::string_view name) {
  auto value = json::parse(text);
  if (!value.ok() || !value->is_object()) return Error::invalid(std::string(name));
  std::unordered_map<std::string, std::string> map;
  map.reserve(value->members.size());
  for (auto& [key, member] : value->members) {
    if (!member.is_string()) return Error::invalid(std::string(name));
    map.insert_or_assign(key, member.string);
  }
  return map;
}

// learned.json lies beside the picks file; a path without a parent folder
// (a drive root) gives none, a bare file name the current folder.
std::optional<std::filesystem::path> learned_path_for(
    const std::optional<std::filesystem::path>& picks_path) {
  if (!picks_path || picks_path->relative_path().empty()) return std::nullopt;
  std::filesystem::path path = *picks_path;
  // A trailing separator names no file: "dir/" stands for its last component.
  if (!path.has_filename()) path = path.parent_path();
  return path.parent_path() / "learned.json";
}

}  // namespace

Result<std::shared_ptr<Engine>> Engine::create(std::optional<std::filesystem::path> picks_path,
                                               const EngineData& data,
                                               std::shared_ptr<const FileStore> files,
                                               std::shared_ptr<const WallClock> clock,
                                               std::shared_ptr<FolderWriter> writer) {
  auto phonetic = parse_rule_file(data.phonetic_rules, false);
  if (!phonetic.ok()) return Error::invalid("phonetic.json");
  auto search = parse_rule_file(data.search_rules, true);
  if (!search.ok()) return Error::invalid("regex.json");
  auto autocorrect = read_string_map(data.autocorrect, "autocorrect.json");
  if (!autocorrect.ok()) return autocorrect.take_error();
  auto suffixes = read_suffix_map(data.suffixes);
  if (!suffixes.ok()) return Error::invalid("suffix.json");
  auto english = EnglishWords::load(data.english_words);
  if (!english.ok()) return Error::invalid("english-words.json");

  std::shared_ptr<Engine> engine(new Engine(std::move(english).value()));
  Engine& e = *engine;
  e.phonetic_rules_ = std::move(phonetic).value();
  e.search_rules_ = std::move(search).value();
  e.autocorrect_ = std::move(autocorrect).value();
  e.suffixes_ = std::move(suffixes).value();
  e.spelling_fixes_ =
      SpellingFixes(parse_spelling_fixes(data.spelling_fixes), bangla_suffixes(e.suffixes_));

  // Memory and Personal hold their own locks and are built in place; one
  // writer saves both (learned.json lies in the picks file's folder).
  const std::optional<std::filesystem::path> learned_path = learned_path_for(picks_path);
  if (learned_path && !writer) writer = folder_writer(learned_path->parent_path());
  e.writer_ = writer;
  e.personal_.reset(new Personal(Personal::load(learned_path, files, writer, clock)));
  e.memory_.reset(new Memory(Memory::load(picks_path, files, writer)));
  e.clock_ = std::move(clock);

  if (data.model) {
    if (auto model = data.model(); model.ok()) {
      e.model_ = std::make_shared<const Model>(std::move(model).value());
      e.dictionary_model_ = e.model_->bytes().data();
    }
  }

  e.dictionary_ = data.dictionary;
  e.weights_ = Weights{};
  return engine;
}

void Engine::flush() {
  if (writer_) writer_->flush();
}

std::shared_ptr<const Model> Engine::current_model() const {
  std::shared_lock lock(model_mutex_);
  return model_;
}

void Engine::set_model(std::optional<Model> model) {
  std::shared_ptr<const Model> handle;
  if (model) handle = std::make_shared<const Model>(std::move(*model));
  {
    std::unique_lock lock(model_mutex_);
    model_.swap(handle);
  }
  // The old model, if this was its last holder, goes here, outside the lock.
  handle.reset();
  std::lock_guard lock(cache_mutex_);
  caches_.candidates.clear();
  caches_.completions.clear();
}

void Engine::set_english_edits(const std::vector<EnglishWord>& edits) {
  std::unique_lock lock(english_mutex_);
  english_.set_edits(edits);
}

void Engine::set_user_words(const std::unordered_map<std::string, std::string>& words) {
  std::unordered_map<std::string, std::string> lowered;
  lowered.reserve(words.size());
  for (const auto& [roman, bangla] : words) lowered.insert_or_assign(to_lower_full(roman), bangla);
  std::lock_guard lock(cache_mutex_);
  caches_.user_words.swap(lowered);
}

std::string Engine::phonetic(std::string_view roman) const {
  return parse_phonetic(phonetic_rules_, roman);
}

}  // namespace kiv::core
