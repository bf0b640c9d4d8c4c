/*
 * Takes the settings window from the instance claim through context, shell, application and
 * dispatcher to the event loop. Later starts may call hand_over as soon as the claim is made, so
 * until the shell is ready they wait in early_hand_overs_; hand_over_mutex_ guards that list
 * together with shell_ready_. From then on each one is posted to the shell, and the posted task
 * calls on_second_instance.
 */
#include "app/src/startup/settings_window.h"

#include <pthread.h>

#include <exception>

#include "app/src/startup/second_instance.h"

namespace kiv::app {

bool run_with_stack(size_t stack_size, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  const bool sized = pthread_attr_setstacksize(&attr, stack_size) == 0;
  pthread_t thread;
  const auto entry = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // When the size was refused, no thread is tried, since it would run with a stack other than the
  // one asked for.
  const bool started =
      sized && pthread_create(&thread, &attr, entry, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return false;
  // The thread holds only a pointer to `work`, so the caller must not return before it ends. The
  // join also makes what `work` wrote visible to the caller.
  pthread_join(thread, nullptr);
  return true;
}

SettingsWindow::SettingsWindow(WindowStartup startup) : startup_(std::move(startup)) {}

SettingsWindow::~SettingsWindow() {
  // The instance goes first, so no hand-over reaches a shell being torn
  // down.
  instance_.reset();
  // These go in the reverse of the order in which run() builds them, because each was constructed
  // from the one released after it.
  dispatcher_.reset();
  app_.reset();
  shell_.reset();
}

void SettingsWindow::hand_over(HandOver later) {
  std::lock_guard lock(hand_over_mutex_);
  if (!shell_ready_) {
    early_hand_overs_.push_back(std::move(later));
    return;
  }
  shell_->post([this, later = std::move(later)] {
    on_second_instance(*app_, *startup_.services, later.argv, later.cwd);
  });
}

int SettingsWindow::run() {
  std::ostream& errors = *startup_.errors;
  InstanceClaim claim = claim_single_instance(startup_.instance, HandOver{startup_.args, startup_.cwd},
                                              [this](HandOver later) { hand_over(std::move(later)); });
  if (claim.outcome == InstanceClaim::Outcome::kHandedOver) return 0;
  instance_ = std::move(claim.holder);

  std::optional<core::Result<AppContext>> context;
  const bool ran = run_with_stack(startup_.context_stack_size, [&] {
    try {
      context.emplace(startup_.create_context());
    } catch (const std::exception& e) {
      // An exception leaving the thread's function would end the process, so it is turned into an
      // Error here and takes the same path as a failed Result.
      context.emplace(core::Error::invalid(e.what()));
    }
  });
  if (!ran) {
    errors << "unable to create thread with 8MiB stack\n";
    return 101;
  }
  if (!context->ok()) {
    errors << "The generated application context failed during its creation: " << context->error().detail
           << "\n";
    return 101;
  }

  core::Result<std::unique_ptr<HostShell>> shell = startup_.build_shell(context->value());
  if (!shell) {
    errors << "error while running Kiv: " << shell.error().detail << "\n";
    return 101;
  }
  shell_ = std::move(*shell);
  app_.emplace(*shell_, startup_.args);
  dispatcher_.emplace(*app_, all_command_bodies(), *startup_.runtime);
  {
    // app_ must be set by now, because the posted tasks dereference it. Posting the waiting
    // hand-overs under the same lock keeps the order of arrival: a new one blocks in hand_over
    // until they are all queued.
    std::lock_guard lock(hand_over_mutex_);
    shell_ready_ = true;
    for (HandOver& later : early_hand_overs_) {
      shell_->post([this, later = std::move(later)] {
        on_second_instance(*app_, *startup_.services, later.argv, later.cwd);
      });
    }
    early_hand_overs_.clear();
  }
  return shell_->run([this](CommandCall& call) { return dispatcher_->dispatch(call); },
                     [this] { setup_app(*app_, *startup_.services, startup_.setup_inputs()); });
}

}  // namespace kiv::app
