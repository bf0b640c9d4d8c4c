/*
 * Gives the running test an empty folder named after it, and reads, writes and counts files for
 * checks on it. The folder is emptied when asked for, not just afterwards, so what an aborted run
 * left behind cannot affect the next.
 */
#include "core/src/testing/scratch_folder.h"

#include <fstream>
#include <sstream>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"

namespace kiv::core::testing {

namespace fs = std::filesystem;

fs::path scratch_folder() {
  const std::optional<std::string> base = os::environment_variable("KIV_TEST_TMP");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // There is no test info outside a running test, so such callers share one folder name.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
  // Parameterised tests name themselves with a slash.
  for (char& c : name) {
    // Left in, a slash would nest folders: "Sizes/Load.Works/0" becomes "Sizes.Load.Works.0".
    if (c == '/') c = '.';
  }
  const fs::path dir = (base ? path_from_utf8(*base) : fs::temp_directory_path()) / path_from_utf8(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& path, std::string_view text) {
  // A bare file name has no parent, and there is no folder to create for it.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

int set_aside_count(const fs::path& path) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) {
    // For "a.json" this counts "a.json.bad-1" but not "a.json" itself.
    if (path_to_utf8(e.path().filename()).starts_with(path_to_utf8(path.filename()) + ".bad-")) ++n;
  }
  return n;
}

size_t entry_count(const fs::path& folder) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  return n;
}

}  // namespace kiv::core::testing
