// What a command's body is given and what it gives back.
//
// A body first takes what it needs (AppState through state(), when it uses
// it, then its arguments through args.h), then does its work and returns
// one Reply: compact JSON for the page, or the error text the page shows.
// The dispatcher answers the call with it, once; a body never answers
// itself. A body may throw only what it cannot help (the dispatcher turns
// that into an internal error); expected failures are Reply errors.
#pragma once

#include <string>

#include "app/src/shell/command_call.h"
#include "app/src/state/application.h"
#include "core/src/base/json_fields.h"
#include "core/src/base/result.h"

namespace kiv::app {

using Reply = core::Result<std::string>;

class CommandContext {
 public:
  CommandContext(const CommandCall& call, Application& app) : call_(call), app_(app) {}

  const CommandCall& call() const { return call_; }
  const std::string& name() const { return call_.name; }
  Application& app() const { return app_; }
  WindowShell& shell() const { return app_.shell(); }

  // The registered AppState, or the state error naming `state` and the
  // command when the window has not registered one.
  core::Result<AppState*> state() const;

 private:
  const CommandCall& call_;
  Application& app_;
};

using CommandBody = Reply (*)(CommandContext&);

// How a command runs:
//   immediate  inside the dispatch call, on the thread that delivers page
//              calls, answering before the dispatcher returns;
//   task       on a thread of the task runtime's fixed pool;
//   pool task  on the runtime's growing pool for blocking work (network,
//              child processes, waits).
enum class Runs { kImmediate, kTask, kPoolTask };

// One row of a family's table: the page's name for the command, how it
// runs and its body.
struct Command {
  std::string_view name;
  Runs runs = Runs::kImmediate;
  CommandBody body = nullptr;
};

// The answer of a command whose part is not built into this program (a
// service the composition root did not lend AppState).
Reply not_built(CommandContext& ctx);

// A value written as compact JSON by its field table or codec.
template <class T>
Reply reply(const T& value) {
  return core::json::write_text(value);
}
inline Reply reply_null() { return std::string("null"); }

}  // namespace kiv::app
