// The one handler of the page's command calls (dispatch_command): it finds
// the call's name in the command table and runs its body by the name's
// class, immediately on the delivering thread or as a task of the runtime,
// then answers the call once with the body's reply.
//
// A fault inside a body (an exception rather than an error reply) is caught
// here, at the boundary, and answered as an internal error. Commands share
// nothing through the dispatcher: only AppState and the user files.
//
// Owned by the program's composition root beside the Application and the
// runtime it refers to. dispatch() is called on the thread that delivers
// page calls; immediate commands therefore never overlap one another.
#pragma once

#include "app/src/commands/command_bodies.h"
#include "app/src/commands/task_runtime.h"
#include "app/src/shell/command_call.h"
#include "app/src/state/application.h"

namespace kiv::app {

class Dispatcher {
 public:
  Dispatcher(Application& app, CommandBodies bodies, TaskRuntime& runtime)
      : app_(app), bodies_(std::move(bodies)), runtime_(runtime) {}

  // False when the name is none of the table's: the call is left as it was,
  // unanswered, for the shell's not-found error. True when the dispatcher
  // took the call: it has been answered (immediate) or will be when its
  // task ends.
  bool dispatch(CommandCall& call);

  // Runs one body and turns its reply, or a fault, into the answer.
  static Answer run_body(CommandBody body, const CommandCall& call, Application& app) noexcept;

 private:
  Application& app_;
  const CommandBodies bodies_;
  TaskRuntime& runtime_;
};

}  // namespace kiv::app
