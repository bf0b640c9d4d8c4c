#include "core/src/testing/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kiv::core::testing {

namespace fs = std::filesystem;

fs::path scratch_folder() {
  const char* base = std::getenv("KIV_TEST_TMP");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
  // Parameterised tests name themselves with a slash.
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / name;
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
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

int set_aside_count(const fs::path& path) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) {
    if (e.path().filename().string().starts_with(path.filename().string() + ".bad-")) ++n;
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
