// For tests: a font system that copies files for real and logs every call
// ("copy NAME", "add PATH", "remove PATH", "announce"), with copies of
// chosen file names refused. Any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/src/fonts/font_system.h"

namespace kiv::app::testing {

class FakeFontSystem final : public FontSystem {
 public:
  core::Status copy_font(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void add_font(const std::filesystem::path& path) override;
  void remove_font(const std::filesystem::path& path) override;
  void announce_change() override;

  // Copies to a file of this name fail.
  void fail_copy(std::string file_name);

  std::vector<std::string> calls();
  int announcements();
  void clear();

 private:
  void log(std::string call);

  std::mutex mutex_;
  std::set<std::string> failing_;
  std::vector<std::string> calls_;
};

}  // namespace kiv::app::testing
