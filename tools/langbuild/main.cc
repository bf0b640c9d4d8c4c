// langbuild: turns the Bangla sources extracted from Debian packages into
// the inputs of kivdata, and reports the figures of built language data.
#include <bit>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <string_view>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/langdata/model.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "tools/langbuild/langbuild.h"
#include "tools/langbuild/report.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  langbuild inputs SOURCES_FOLDER EVERYDAY_FOLDER REGEX_JSON OUTPUT_FOLDER\n"
    "      reads corpus.txt and words-*.txt (written by extract.py) and the everyday\n"
    "      sentences of EVERYDAY_FOLDER/*.txt, and writes vocab.tsv, bigrams.tsv,\n"
    "      trigrams.tsv, roman.tsv, dictionary.txt, removed.tsv, summary.txt\n"
    "  langbuild report BLOB_FOLDER QUALITY_LIST\n"
    "      prints the table sizes of kivlm1.bin and the share of the list's roman\n"
    "      spellings whose word ranks first and within the first three\n"
    "  langbuild notations QUALITY_LIST\n"
    "      prints, for each roman spelling of the list that does not convert to its word,\n"
    "      the spelling and the phonetic notation (the same letters, some in upper case)\n"
    "      that does\n";

// Returns the exit code 1 so that a failed step can end its command with return fail(...). Wrong
// arguments give 2 instead, from main.
int fail(const std::string& message) {
  std::cerr << "langbuild: " << message << "\n";
  return 1;
}

// Reads everything before it builds, and writes only after the whole build is done, so an
// unreadable source or rule file leaves the output folder as it was.
int inputs(const std::filesystem::path& sources_folder, const std::filesystem::path& everyday_folder,
           const std::filesystem::path& regex_json, const std::filesystem::path& out_folder) {
  auto sources = kiv::data::read_sources(sources_folder);
  if (!sources) return fail(sources.error().detail);
  // Adds to the Sources that read_sources returned, so it has to come second.
  if (auto s = kiv::data::read_everyday(everyday_folder, *sources); !s) return fail(s.error().detail);
  const auto regex_text = kiv::core::read_text_file(regex_json);
  if (!regex_text.ok()) return fail(kiv::core::describe_file_error(regex_text.error()));
  auto search = kiv::core::parse_rule_file(*regex_text, true);
  if (!search) return fail(regex_json.string() + ": " + search.error().detail);
  // Parsers only points to the search parser, which lives in the local result above; that result
  // must stay in scope until the build has returned.
  const kiv::data::Parsers parsers{&kiv::core::builtin_phonetic_parser(), &*search};
  const auto built = kiv::data::build_language_inputs(*sources, parsers);
  if (auto s = kiv::data::write_language_inputs(built, out_folder); !s) return fail(s.error().detail);
  std::cout << built.summary;
  return 0;
}

// The whole file's bytes.
kiv::core::Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
  const kiv::core::Result<std::string> file = kiv::core::read_file_bytes(path);
  // Keeps the error's code but replaces its detail with the readable description, so callers can
  // pass the detail straight to fail.
  if (!file.ok()) return kiv::core::Error{file.error().code, kiv::core::describe_file_error(file.error())};
  return std::vector<std::uint8_t>(file->begin(), file->end());
}

// Loads both blobs and the quality list completely before it prints, so a failure leaves no
// partial table on standard output.
int report(const std::filesystem::path& blobs, const std::filesystem::path& list) {
  auto model_data = read_bytes(blobs / "kivlm1.bin");
  if (!model_data) return fail(model_data.error().detail);
  auto index_data = read_bytes(blobs / "kivwidx2.bin");
  if (!index_data) return fail(index_data.error().detail);
  // The two byte vectors are declared before the model and are therefore destroyed after it.
  auto model = kiv::core::Model::with_word_index(*model_data, *index_data);
  if (!model) return fail((blobs / "kivlm1.bin").string() + ": " + model.error().detail);
  const auto list_text = kiv::core::read_text_file(list);
  if (!list_text.ok()) return fail(kiv::core::describe_file_error(list_text.error()));
  auto cases = kiv::data::parse_quality_cases(*list_text);
  if (!cases) return fail(list.string() + ": " + cases.error().detail);
  // The ranker refers to the model without owning it, which is fine here because it is used up
  // within this statement.
  const auto quality = kiv::data::measure_quality(*cases, kiv::data::roman_row_ranker(*model));
  kiv::data::print_report(*model, quality, std::cout);
  return 0;
}

// The spelling with the fewest letters put in upper case (only letters
// whose case the phonetic rules read) that converts to the word, or empty.
std::string notation_for(const std::string& roman, const std::string& word) {
  const kiv::core::PhoneticParser& parser = kiv::core::builtin_phonetic_parser();
  // Positions of the letters that may change case; bit b of the mask stands for places[b]. For
  // tumi these are 0, 1 and 3, so there are seven masks, and mask 5 gives TumI.
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < roman.size(); ++i) {
    if (std::string_view("oiudgjnrstyz").find(roman[i]) != std::string_view::npos) places.push_back(i);
  }
  // The search doubles with each place. Sixteen places mean at most 65,535 masks per spelling; a
  // longer list is given up as if nothing had been found.
  if (places.size() > 16) return {};
  std::string best;
  // Larger than the 16 letters a mask can change, so the first match is taken whatever its count.
  int best_count = 99;
  // Mask 0, the spelling as it stands, is left out because notations has already tried it.
  for (std::uint32_t mask = 1; mask < (1u << places.size()); ++mask) {
    const int count = std::popcount(mask);
    // Skips the conversion when it could not improve the result. Among equally good masks the
    // lowest one wins.
    if (count >= best_count) continue;
    std::string v = roman;
    for (std::size_t b = 0; b < places.size(); ++b) {
      // Subtracting 32 turns an ASCII lower-case letter into its capital; only the lower-case
      // letters gathered above get here.
      if (mask & (1u << b)) v[places[b]] = char(v[places[b]] - 32);
    }
    if (kiv::core::parse_phonetic(parser, v) == word) {
      best = v;
      best_count = count;
    }
  }
  return best;
}

int notations(const std::filesystem::path& list) {
  const auto list_text = kiv::core::read_text_file(list);
  if (!list_text.ok()) return fail(kiv::core::describe_file_error(list_text.error()));
  auto cases = kiv::data::parse_quality_cases(*list_text);
  if (!cases) return fail(list.string() + ": " + cases.error().detail);
  for (const auto& c : *cases) {
    // A spelling that already converts to its word needs no notation, so it is not printed.
    if (kiv::core::parse_phonetic(kiv::core::builtin_phonetic_parser(), c.roman) == c.word) continue;
    const std::string n = notation_for(c.roman, c.word);
    // Spellings for which no choice of capitals works are passed over without a message.
    if (!n.empty()) std::cout << c.roman << "\t" << n << "\t" << c.word << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program's own name, so args[0] is the command and the sizes below count it.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "inputs") return inputs(args[1], args[2], args[3], args[4]);
  if (args.size() == 3 && args[0] == "report") return report(args[1], args[2]);
  if (args.size() == 2 && args[0] == "notations") return notations(args[1]);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // Reached for an unknown command and also for a known one with the wrong number of arguments.
  // The text goes to standard error, whereas --help prints it to standard output and succeeds.
  std::cerr << kUsage;
  return 2;
}
