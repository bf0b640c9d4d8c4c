// The application and the framework around one text service, as kiv-sim
// plays them: a text window and a second document to move the focus to, a
// keyboard that presses one key at a time (the framework's key test, then
// OnKeyDown when the service eats it; a key it does not eat is typed by
// the application itself), clicks on the text pop-up, the application
// ending the composition, another window coming to the front, and time
// passing for the thread's timers. describe() and lines() tell the state
// as text: the document with its composition in brackets and the caret as
// "|", the pop-ups, the keys re-sent since the last step.
//
// kiv-sim hands it the service it loaded from the library; the key-script
// test one made in-process. Owns the simulated thread manager; one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "tsf/src/com.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/sim/sim_keys.h"
#include "tsf/src/sim/sim_thread_manager.h"

namespace kiv::tsf::sim {

// Another window, for {front:other}.
inline constexpr uint64_t kOtherWindow = 0x2000;

class SimApp {
 public:
  explicit SimApp(ComRef<ComTextInputProcessorEx> service);
  ~SimApp();
  SimApp(const SimApp&) = delete;
  SimApp& operator=(const SimApp&) = delete;

  HResult activate();
  HResult deactivate();

  struct Outcome {
    HResult hr = kSOk;
    bool eaten = false;
    // What the step did that the state does not show ("no pop-up to click").
    std::string note;
  };
  Outcome press(const SimKey& key);
  Outcome act(const SimAction& action);
  Outcome step(const SimStep& step);

  // The focused document with its composition and caret.
  std::string document_line() const;
  // The candidate window in one line: "TITLE: row [selected] row"; "-" when
  // it is hidden.
  std::string popup_line() const;
  // The keys re-sent since the last step, as key names; empty for none.
  std::string resent_line() const;
  // Everything there is to tell, as values.
  struct State {
    size_t document = 1;               // which of the two has the focus
    std::string text;                  // its document_line()
    bool other_in_front = false;       // another window is in front
    std::vector<std::string> popups;   // the text pop-up's lines, none when hidden
    std::string resent;                // resent_line()
    std::vector<std::string> started;  // every program started so far
    std::vector<std::string> log;      // everything the application did of itself
  };
  State state() const;
  // Everything, for the interactive screen (the last three of the log).
  std::vector<std::string> lines() const;

  SimThreadManager& manager() { return *manager_; }
  const SimThreadManager& manager() const { return *manager_; }
  SimDocument& document() { return *manager_->document(); }
  // The application's name (the executable it plays).
  void set_application(const std::string& name);
  // The user folder whose clipboard history the application's copies go
  // to; none keeps them on the clipboard only.
  void set_user_folder(std::filesystem::path folder) { user_folder_ = std::move(folder); }
  // How {wait:N} lets time pass: until set, a real wait that runs the
  // loop of the library's windows when it has any (a test moves the
  // timers' manual clock instead).
  using Waiter = std::function<void(std::chrono::steady_clock::duration)>;
  void set_waiter(Waiter waiter) { waiter_ = std::move(waiter); }

 private:
  // The application itself handles a key the service let through.
  void type_key(const SimKey& key);
  // Ctrl+A, Ctrl+C and Ctrl+V; false for any other chord.
  bool edit_chord(uint16_t vk, Modifiers modifiers);
  void paste();
  void wait_real(std::chrono::steady_clock::duration wait);

  ComRef<ComTextInputProcessorEx> service_;
  ComRef<SimThreadManager> manager_;
  ComRef<SimDocument> documents_[2];
  size_t focused_ = 0;
  size_t resent_seen_ = 0;
  std::vector<uint16_t> resent_;
  std::vector<std::string> resent_names_;
  Waiter waiter_ = [this](std::chrono::steady_clock::duration wait) { wait_real(wait); };
  std::vector<std::string> log_;
  std::optional<std::filesystem::path> user_folder_;
  bool active_ = false;
};

// A key's name as a script writes it: "Ctrl+S", "Enter", "Shift+Tab".
std::string key_name(uint16_t vk, const KeyboardSnapshot& keyboard);

}  // namespace kiv::tsf::sim
