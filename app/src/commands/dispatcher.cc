/*
 * Looks a call up by name, takes the body at the same index and either runs it at once or wraps it
 * in a task for the runtime. Both ways end in run_body, whose Answer goes to the call's responder.
 * The command table and bodies_ run in parallel, so one index serves both.
 */
#include "app/src/commands/dispatcher.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

namespace kiv::app {

Answer Dispatcher::run_body(CommandBody body, const CommandCall& call, Application& app) noexcept {
  try {
    CommandContext ctx(call, app);
    Reply reply = body(ctx);
    if (reply.ok()) return Answer::success(std::move(reply).value());
    return Answer::failure(reply.error().detail);
  } catch (const std::bad_alloc&) {
    // Must stand before the std::exception handler, which would also match bad_alloc.
    return Answer::failure("Kiv ran out of memory while doing that.");
  } catch (const std::exception& e) {
    return Answer::failure("Kiv ran into an internal error: " + std::string(e.what()));
  } catch (...) {
    return Answer::failure("Kiv ran into an internal error.");
  }
}

bool Dispatcher::dispatch(CommandCall& call) {
  const std::optional<size_t> index = find_command(call.name);
  if (!index) return false;
  const CommandBody body = bodies_.at(*index);
  switch (command_table()[*index].runs) {
    case Runs::kImmediate: {
      Answer answer = run_body(body, call, app_);
      call.responder.answer(std::move(answer));
      break;
    }
    case Runs::kTask:
    case Runs::kPoolTask: {
      // The task owns the call; a task that never runs still answers,
      // through the responder's release.
      auto owned = std::make_shared<CommandCall>(std::move(call));
      // The shared pointer keeps the lambda copyable; app is held by reference, so the Application
      // must outlive the task.
      auto task = [owned, body, &app = app_] { owned->responder.answer(run_body(body, *owned, app)); };
      if (command_table()[*index].runs == Runs::kTask) runtime_.spawn(std::move(task));
      else runtime_.spawn_blocking(std::move(task));
      break;
    }
  }
  return true;
}

}  // namespace kiv::app
