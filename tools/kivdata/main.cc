// kivdata: builds the language data blobs from plain-text inputs, and
// checks blobs.
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/kivdata/build.h"
#include "tools/kivdata/check.h"
#include "tools/kivdata/inputs.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  kivdata build INPUT_FOLDER OUTPUT_FOLDER\n"
    "      reads vocab.tsv, bigrams.tsv, trigrams.tsv, roman.tsv and dictionary.txt\n"
    "      and writes kivlm1.bin, kivwidx2.bin, kivdict2.bin and kivfuz2.bin\n"
    "  kivdata check FILE...\n"
    "      validates blobs and prints their figures\n";

// Each step needs the result of the one before, and the first failure ends the run with code 1.
// write_blobs() comes last, so bad inputs leave the output folder untouched.
int build(const std::filesystem::path& inputs_folder, const std::filesystem::path& out_folder) {
  auto inputs = kiv::data::read_inputs(inputs_folder);
  if (!inputs) {
    std::cerr << "kivdata: " << inputs.error().detail << "\n";
    return 1;
  }
  auto blobs = kiv::data::build_blobs(*inputs);
  if (!blobs) {
    std::cerr << "kivdata: " << blobs.error().detail << "\n";
    return 1;
  }
  if (auto s = kiv::data::write_blobs(*blobs, out_folder); !s) {
    std::cerr << "kivdata: " << s.error().detail << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name. The views point into argv, which lasts as long as the program runs.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // The count must match exactly: a missing or extra folder falls through to the usage text.
  if (args.size() == 3 && args[0] == "build") return build(args[1], args[2]);
  if (args.size() >= 2 && args[0] == "check") {
    std::vector<std::filesystem::path> files(args.begin() + 1, args.end());
    return kiv::data::check_files(files, std::cout, std::cerr);
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // Wrong use prints to standard error and gives 2, which keeps it apart from the 1 of failed
  // data; asked-for help goes to standard output with 0.
  std::cerr << kUsage;
  return 2;
}
