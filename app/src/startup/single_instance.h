// The settings window runs once per user session. A later start in the
// window role hands its command line to the running window and ends; the
// running window receives it on the facility's own thread.
//
// The facility is keyed by the application's identifier. Linux
// (single_instance_posix.cc): an flock on "<identifier>.lock" in the
// runtime folder says who runs, a Unix socket "<identifier>.sock" beside it
// carries one hand-over per connection, answered "ok" once the running
// window has taken it; a dead first process frees the lock with it.
// Windows (win32/): a named mutex and a hidden message window that takes
// the hand-over as WM_COPYDATA.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

inline constexpr std::string_view kAppIdentifier = "com.quorlen.kiv";

// What a later start hands over: its arguments, program path first, and
// its working folder.
struct HandOver {
  std::vector<std::string> argv;
  std::string cwd;
  bool operator==(const HandOver&) const = default;
};

// Compact JSON {"argv":[...],"cwd":"..."}.
std::string write_hand_over(const HandOver& hand_over);
core::Result<HandOver> read_hand_over(std::string_view text);

// Called on the facility's thread, one hand-over at a time; it should only
// queue the work for the window's main thread.
using OnHandOver = std::function<void(HandOver)>;

// Held by the running window; releasing it stops listening and frees the
// instance.
class InstanceHolder {
 public:
  virtual ~InstanceHolder() = default;
};

struct InstanceOptions {
  std::string identifier = std::string(kAppIdentifier);
  std::filesystem::path runtime_folder;  // Linux: where the lock and socket live
  // How long a later start waits for the running window to take its
  // hand-over; it ends either way.
  std::chrono::milliseconds ack_wait{10000};
};

struct InstanceClaim {
  enum class Outcome {
    kFirst,       // this start is the window; `holder` keeps the instance
    kHandedOver,  // another window runs and has been given `me`: exit 0
    kAlone,       // no running window could be reached: go on as the window
  };
  Outcome outcome = Outcome::kAlone;
  std::unique_ptr<InstanceHolder> holder;
  std::string detail;  // for kAlone: why
};

// The options of this platform for the program's identifier: on Linux the
// runtime folder of `env` (left empty, so the window goes on alone, when it
// cannot be used).
InstanceOptions instance_options(const core::EnvLookup& env);

InstanceClaim claim_single_instance(const InstanceOptions& options, const HandOver& me,
                                    OnHandOver on_hand_over);

}  // namespace kiv::app

namespace kiv::core::json {

template <>
struct RecordTable<app::HandOver> {
  static constexpr std::string_view kName = "HandOver";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::HandOver>> fields();
};

}  // namespace kiv::core::json
