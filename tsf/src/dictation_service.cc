/*
 * Runs a dictation from the microphone click to the inserted text. A click that starts one commits
 * the composition, captures the selection, spawns the worker and sets a timer. Each timer call
 * finds its service by id, feeds the worker's events into the shared state and redraws the card,
 * until a final event ends worker and timer and the result is inserted or left on the card. State
 * is borrowed in short scopes that close before documents or popups are called, because those
 * calls borrow it again.
 */
#include "tsf/src/dictation_service.h"

#include <string>
#include <utility>
#include <variant>

#include "dictation/src/dictation_state.h"
#include "dictation/src/start_plan.h"
#include "tsf/src/dictation_card.h"
#include "tsf/src/edit_session.h"

namespace kiv::tsf {

void TimerTable::add(TimerId id, const Service& service) {
  entries_[id] = std::make_unique<Entry>(service);
}

// Returns a copy with its own hold on the state, so the caller can go on using it after the entry
// is removed.
std::optional<Service> TimerTable::find(TimerId id) const {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second->service;
}

bool TimerTable::remove(TimerId id) { return entries_.erase(id) != 0; }

std::vector<TimerId> TimerTable::remove_all_of(const ServiceState* state) {
  std::vector<TimerId> ids;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second->service.state.get() == state) {
      // The id is read before erase, which invalidates the iterator and returns the next one.
      ids.push_back(it->first);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return ids;
}

TimerTable& thread_timer_table() {
  // A timer procedure is told nothing but the id: the table must be found
  // from the thread alone.
  thread_local TimerTable table;
  return table;
}

namespace {

WindowHandle foreground(const Service& service) {
  return service.platform().desktop->foreground_window();
}

// Commits what is composed into the document of the last key before the
// microphone opens, and captures the selection as the target.
void commit_and_capture(const Service& service) {
  const AppIdentity app = current_app(*service.platform().process);
  ComRef<DocumentContext> document;
  std::optional<std::string> committed;
  ComRef<TextRange> old_target;
  {
    auto fields = service.write();
    document = fields->document;
    if (fields->session) committed = fields->session->commit(app.id, app.name);
    // Moved out here and released after the scope, so that the range's Release does not run while
    // the state is borrowed.
    old_target = std::move(fields->target_range);
  }
  old_target.reset();
  if (!document) return;
  // The commit is requested before the capture, so the captured selection is the one that follows
  // the committed text.
  if (committed) {
    (void)request_edit_session(*service.module, service.state, *document,
                               UpdateAction{"", committed, {}}, kEditSyncReadWrite);
  }
  (void)request_edit_session(*service.module, service.state, *document, CaptureSelectionAction{},
                             kEditSyncRead);
}

void start_dictation(const Service& service) {
  Platform& platform = service.platform();
  const dictation::StartPlan plan = dictation::plan_dictation_start(
      platform.dictation->load_config(), platform.dictation->models_folder(),
      service.module->install_dir());
  if (const auto* open = std::get_if<dictation::OpenCompanion>(&plan)) {
    // Without a companion program to start, the click has no effect.
    if (open->program) (void)platform.launcher->start(*open->program, open->args);
    return;
  }
  commit_and_capture(service);
  auto worker = platform.dictation->spawn(std::get<dictation::StartWorker>(plan).worker);
  if (!worker.ok()) {
    // The error text becomes the status, which the card shows because toggle_dictation has already
    // cleared the result text.
    service.write()->dictation.status = worker.error().detail;
    show_dictation_card(service);
    return;
  }
  std::unique_ptr<dictation::DictationWorker> older;
  {
    auto fields = service.write();
    // A worker still stored is swapped out and destroyed only after the state is let go.
    older = std::exchange(fields->worker, std::move(worker).value());
    fields->target_armed = true;
    fields->dictation_window = foreground(service);
    fields->dictation.status = std::string(dictation::kOpeningMicrophone);
    fields->dictation.original.clear();
  }
  older.reset();
  const TimerId timer = platform.timers->set_timer(kDictationTick, &dictation_timer_proc);
  // An id of 0 means that no timer was set. Nothing would ever poll the worker, which is already
  // stored, so it is ended again.
  if (timer == 0) {
    stop_dictation(service);
    return;
  }
  register_dictation_timer(timer, service);
  show_dictation_card(service);
}

// One tick of the timer of `id`, which serves `service`.
void tick(TimerId id, const Service& service) {
  dictation::EventStep step;
  bool auto_insert = false;
  std::unique_ptr<dictation::DictationWorker> finished;
  {
    auto fields = service.write();
    std::vector<dictation::Event> events;
    if (fields->worker) events = fields->worker->poll_events();
    step = dictation::apply_events(fields->dictation, events);
    // The result goes in unasked only if there is one, the target is still armed and the recorded
    // window is in front. Otherwise it waits on the card.
    auto_insert = step.result && fields->target_armed &&
                  fields->dictation_window == foreground(service);
    if (step.final) finished = std::move(fields->worker);
  }
  if (!step.final) {
    if (step.any) show_dictation_card(service);
    return;
  }
  // The timer is killed before its entry goes. The service stays valid after the removal because
  // dictation_timer_proc holds a copy.
  service.platform().timers->kill_timer(id);
  thread_timer_table().remove(id);
  finished.reset();
  if (auto_insert) {
    // No new capture: the target is the selection taken before the microphone opened.
    insert_dictation_result(service, false, false);
  } else {
    show_dictation_card(service);
  }
}

}  // namespace

void toggle_dictation(const Service& service) {
  bool start = false;
  {
    auto fields = service.write();
    // With a worker, a click stops a recording and otherwise only redraws. Without one, an
    // uninserted result is shown again, and anything else starts anew.
    if (fields->worker) {
      if (fields->dictation.recording) {
        fields->worker->send_stop();
        // Cleared at once, so a further click while the worker is processing does not send a
        // second stop.
        fields->dictation.recording = false;
        fields->dictation.status = std::string(dictation::kProcessingLocally);
      }
    } else if (!fields->dictation.text.empty() && !fields->dictation_inserted) {
      // The result card is up: show it again over this window.
      fields->dictation_window = foreground(service);
    } else {
      fields->dictation.text.clear();
      fields->dictation_inserted = false;
      start = true;
    }
  }
  if (start) {
    start_dictation(service);
  } else {
    show_dictation_card(service);
  }
}

void stop_dictation(const Service& service) {
  Platform& platform = service.platform();
  for (TimerId id : thread_timer_table().remove_all_of(service.state.get())) {
    platform.timers->kill_timer(id);
  }
  // Declared outside the scope below, so the worker is destroyed after the state is let go.
  std::unique_ptr<dictation::DictationWorker> worker;
  {
    auto fields = service.write();
    worker = std::move(fields->worker);
    fields->dictation.recording = false;
    fields->target_armed = false;
  }
}

void register_dictation_timer(TimerId id, const Service& service) {
  thread_timer_table().add(id, service);
}

void dictation_timer_proc(TimerId id) {
  const std::optional<Service> service = thread_timer_table().find(id);
  if (!service) return;
  try {
    tick(id, *service);
  } catch (...) {
    // Nothing may leave a timer procedure: the host application would end.
    try {
      // Ends the worker and all timers of this service. If that throws as well, the handler below
      // drops at least this timer, so it does not fire into the same failure again.
      stop_dictation(*service);
    } catch (...) {
      service->platform().timers->kill_timer(id);
      thread_timer_table().remove(id);
    }
  }
}

void insert_dictation_result(const Service& service, bool original, bool capture) {
  // Copied out so that the state is not borrowed during the call to the thread manager.
  ComRef<ThreadManager> manager = service.read()->thread_mgr;
  ComRef<DocumentContext> document;
  DocumentContext* focused = nullptr;
  if (manager && succeeded(manager->focused_context(&focused))) {
    document = ComRef<DocumentContext>::adopt(focused);
  }
  std::string text;
  uint64_t generation = 0;
  {
    auto fields = service.write();
    fields->target_armed = true;
    fields->dictation_window = foreground(service);
    text = original ? fields->dictation.original : fields->dictation.text;
    generation = fields->generation;
  }
  if (document && !text.empty()) {
    // A synchronous read, so the target is set before the insertion is requested.
    if (capture) {
      (void)request_edit_session(*service.module, service.state, *document,
                                 CaptureSelectionAction{}, kEditSyncRead);
    }
    (void)request_edit_session(*service.module, service.state, *document,
                               InsertAtTargetAction{std::move(text), generation}, kEditReadWrite);
  }
  // Read after the request, since the insertion sets it. If the text has not gone in by now, the
  // card is drawn instead of hidden.
  if (service.read()->dictation_inserted) {
    service.popups().hide_candidates();
  } else {
    show_dictation_card(service);
  }
}

}  // namespace kiv::tsf
