// For tests: a clipboard in memory whose every step can be made to fail,
// counting opens and closes so a test can see it is never left open. Its
// place steps are the companion's three formats; another format is placed
// and never fails. One thread.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/src/platform/clipboard.h"

namespace kiv::app {

class FakeClipboard final : public core::Clipboard {
 public:
  enum class Step { kOpen, kEmpty, kText, kPlaceText, kPlacePng, kPlaceDibV5 };

  // Fails that step from now on: open() gives false, text() none, the
  // others an error whose detail names the step.
  void fail(Step step) { failing_.insert(step); }

  bool open() override;
  void close() override;
  core::Status empty() override;
  std::optional<std::u16string> text() override;
  core::Status place(const core::ClipboardFormat& format, std::string_view bytes) override;

  // What the clipboard holds, by format, as placed.
  std::map<core::ClipboardFormat, std::string> formats;
  // Sets the text as another program would place it (no NUL added).
  void set_text(std::u16string_view units);

  int opens() const { return opens_; }
  int closes() const { return closes_; }
  bool is_open() const { return open_; }

 private:
  bool failing(Step step) const { return failing_.count(step) != 0; }

  std::set<Step> failing_;
  bool open_ = false;
  int opens_ = 0;
  int closes_ = 0;
};

}  // namespace kiv::app
