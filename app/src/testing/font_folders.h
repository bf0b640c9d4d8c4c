// For tests: a scratch layout of the program's fonts folder, the user's
// and the system's fonts folders (through LOCALAPPDATA and WINDIR) and a
// data folder, with a catalogue over it built on first use, a logging font
// system and an in-memory registry.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/src/fonts/font_install.h"
#include "app/src/testing/fake_font_system.h"
#include "app/src/testing/fake_registry.h"
#include "app/src/testing/font_writer.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app::testing {

// An environment of just these variables.
core::EnvLookup env_of(std::map<std::string, std::string> vars);

class FontFoldersTest : public core::testing::ScratchFolder {
 protected:
  std::filesystem::path fonts() const { return dir_ / "fonts"; }
  std::filesystem::path user() const { return dir_ / "local" / "Microsoft" / "Windows" / "Fonts"; }
  std::filesystem::path system() const { return dir_ / "windows" / "Fonts"; }
  std::filesystem::path data() const { return dir_ / "data"; }
  std::filesystem::path state_path() const { return data() / "fonts.json"; }

  // A shipped font file of one face.
  void ship(const std::string& file, const std::string& family, const std::string& full = "");
  const FontCatalogue& catalogue() { return *shared_catalogue(); }
  const std::shared_ptr<FontCatalogue>& shared_catalogue();
  FontWork work();
  FontRecord record();
  // Each family's status text, by name.
  std::map<std::string, std::string> statuses();
  // The text of a value of the user's Fonts key, or none.
  std::optional<std::string> font_value(const std::string& name) const;
  size_t font_value_count() const;

  FakeFontSystem system_;
  FakeRegistry registry_;

 private:
  std::shared_ptr<FontCatalogue> catalogue_;
};

}  // namespace kiv::app::testing
