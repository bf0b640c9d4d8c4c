// Dictation inside the text service: the microphone click starts the
// worker program (or, when dictation is not set up, opens the companion
// program on its dictation page), a 100 ms thread timer collects the
// worker's events, the candidate window turns into the dictation card
// (dictation_card.h), and the result is inserted where the user was typing: by itself when nothing
// was typed and the same window is in front, otherwise by a click on the
// card.
//
// The timer procedure gets only a timer id, so each UI thread keeps a table
// from id to the service the timer serves; each entry holds a strong
// reference to the service state and one unit of the library's live-object
// count, so neither goes while a timer may still fire. UI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "tsf/src/module.h"
#include "tsf/src/service.h"

namespace kiv::tsf {

inline constexpr std::chrono::milliseconds kDictationTick{100};

// The dictation timers of one UI thread.
class TimerTable {
 public:
  // Adds the entry, or replaces the one the id had.
  void add(TimerId id, const Service& service);
  std::optional<Service> find(TimerId id) const;
  // Gives back the entry's unit; false when there was none.
  bool remove(TimerId id);
  // Removes every entry of `state`; their ids.
  std::vector<TimerId> remove_all_of(const ServiceState* state);
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    Entry(const Service& s) : service(s), live(*s.module) {}  // NOLINT
    Service service;
    LiveObject live;
  };
  std::map<TimerId, std::unique_ptr<Entry>> entries_;
};

// The table of the calling thread.
TimerTable& thread_timer_table();

void toggle_dictation(const Service& service);
// Ends the worker and the timers; the texts and the card stay.
void stop_dictation(const Service& service);
void register_dictation_timer(TimerId id, const Service& service);
// The 100 ms timer's procedure. An internal failure stops the dictation
// instead of leaving the callback.
void dictation_timer_proc(TimerId id);
// The result (`original`: the raw transcript) at the captured target, or at
// the selection when `capture` asks for it first.
void insert_dictation_result(const Service& service, bool original, bool capture);

}  // namespace kiv::tsf
