// langbuild: turns the Bangla sources extracted from Debian packages into
// the inputs of kivdata, and reports the figures of built language data.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string_view>
#include <vector>

#include "core/data/tools/langbuild/langbuild.h"
#include "core/data/tools/langbuild/report.h"
#include "core/src/base/file_io.h"
#include "core/src/model/model.h"
#include "core/src/phonetic/phonetic_parser.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  langbuild inputs SOURCES_FOLDER REGEX_JSON OUTPUT_FOLDER\n"
    "      reads corpus.txt and words-*.txt (written by extract.py) and writes\n"
    "      vocab.tsv, bigrams.tsv, trigrams.tsv, roman.tsv, dictionary.txt, summary.txt\n"
    "  langbuild report BLOB_FOLDER QUALITY_LIST\n"
    "      prints the table sizes of kivlm1.bin and the share of the list's roman\n"
    "      spellings whose word ranks first and within the first three\n";

// Returns the exit code, so a command can report and stop in one statement. A failed command gives
// 1, while main gives 2 for wrong usage.
int fail(const std::string& message) {
  std::cerr << "langbuild: " << message << "\n";
  return 1;
}

// Stops at the first step that fails. Writing comes after everything has been read, parsed and
// built, so bad input leaves the output folder untouched, and the summary is printed only once the
// files are written.
int inputs(const std::filesystem::path& sources_folder, const std::filesystem::path& regex_json,
           const std::filesystem::path& out_folder) {
  auto sources = kiv::data::read_sources(sources_folder);
  if (!sources) return fail(sources.error().message);
  const auto regex_text = kiv::core::read_text_file(regex_json);
  if (!regex_text.ok()) return fail(regex_json.string() + ": cannot be read as UTF-8 text");
  auto search = kiv::core::parse_rule_file(regex_text.text, true);
  if (!search) return fail(regex_json.string() + ": " + search.error().message);
  // Holds pointers to the built-in parser and to the one parsed from the rule file, so search must
  // stay alive until the build is done.
  const kiv::data::Parsers parsers{&kiv::core::builtin_phonetic_parser(), &*search};
  const auto built = kiv::data::build_language_inputs(*sources, parsers);
  if (auto s = kiv::data::write_language_inputs(built, out_folder); !s) return fail(s.error().message);
  std::cout << built.summary;
  return 0;
}

// The whole file's bytes.
kiv::core::Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return kiv::core::Error{path.string() + ": cannot be read"};
  if (!in.is_open()) return kiv::core::Error{path.string() + ": cannot be opened"};
  return data;
}

// The folder must hold both kivlm1.bin and kivwidx2.bin, since the model is loaded together with
// its word index. The quality list is read only after the model has loaded, so a bad blob is
// reported first.
int report(const std::filesystem::path& blobs, const std::filesystem::path& list) {
  auto model_data = read_bytes(blobs / "kivlm1.bin");
  if (!model_data) return fail(model_data.error().message);
  auto index_data = read_bytes(blobs / "kivwidx2.bin");
  if (!index_data) return fail(index_data.error().message);
  auto model = kiv::core::Model::with_word_index(*model_data, *index_data);
  if (!model) return fail((blobs / "kivlm1.bin").string() + ": " + model.error().message);
  const auto list_text = kiv::core::read_text_file(list);
  if (!list_text.ok()) return fail(list.string() + ": cannot be read as UTF-8 text");
  auto cases = kiv::data::parse_quality_cases(list_text.text);
  if (!cases) return fail(list.string() + ": " + cases.error().message);
  // Ranks the list's cases with the model just loaded, so the shares printed belong to the same
  // blobs as the table sizes.
  const auto quality = kiv::data::measure_quality(*cases, kiv::data::roman_row_ranker(*model));
  kiv::data::print_report(*model, quality, std::cout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // The count includes the command word, so inputs needs exactly three paths and report two. Any
  // other count falls through to the usage text on standard error; asking for help prints it on
  // standard output and succeeds.
  if (args.size() == 4 && args[0] == "inputs") return inputs(args[1], args[2], args[3]);
  if (args.size() == 3 && args[0] == "report") return report(args[1], args[2]);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
