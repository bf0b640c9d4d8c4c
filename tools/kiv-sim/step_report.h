// What kiv-sim prints after each step of --keys and --script: the whole
// state after the first step, then only what the step changed, so that the
// output of a long script grows with its steps and not with the square of
// its keys. A changed document line shows the change with a little of the
// text around it ("…" where text is left out); the pop-ups show whole when
// they changed, and "(no pop-up)" when they went; programs started and what
// the application did show once, when they happen; keys re-sent show with
// the step that re-sent them.
//
// Used by kiv-sim's main thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tsf/src/sim/sim_app.h"

namespace kiv::sim {

// Code points of unchanged text kept on each side of a change.
inline constexpr size_t kReportContext = 24;

class StepReport {
 public:
  // The lines to print for the state after a step.
  std::vector<std::string> lines(const tsf::sim::SimApp::State& state);

 private:
  std::optional<tsf::sim::SimApp::State> last_;
};

// `now` where it differs from `before`, with up to `context` code points
// around the change and "…" for what is left out; all of `now` when the
// change starts and ends near its ends.
std::string changed_text(const std::string& before, const std::string& now, size_t context = kReportContext);

}  // namespace kiv::sim
