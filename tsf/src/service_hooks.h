// The places where typing into documents, the pop-up windows and dictation
// plug into the service shell: activation, deactivation, focus changes,
// composition ends, the key test and OnKeyDown call them at the points
// where those parts act. Held by the Module; called on the host's UI
// thread, never while the service state is borrowed.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"

namespace kiv::tsf {

class TextService;

class ServiceHooks {
 public:
  virtual ~ServiceHooks() = default;
  // Deactivation stops a running dictation first.
  virtual void stop_dictation(TextService& service) = 0;
  // Deactivation and every focus change: commit what is composed into the
  // document of the last key, drop the next-word suggestions, hide the
  // candidate window.
  virtual void commit_and_hide(TextService& service) = 0;
  // The application ended the composition: start hiding the candidates.
  virtual void hide_candidates(TextService& service) = 0;
  // Deactivation: hide both pop-ups at once.
  virtual void hide_windows_now(TextService& service) = 0;
  // The key test let through a key that nothing took: drop the next-word
  // suggestions.
  virtual void dismiss_suggestions(TextService& service) = 0;
  // ITfKeyEventSink::OnKeyDown for a key the key test said is eaten; writes
  // `eaten` on success.
  virtual HResult key_down(TextService& service, ComUnknown* context, uint16_t vk,
                           Bool* eaten) = 0;
};

// The shell alone: nothing is composed into documents, no pop-up or
// dictation exists, and OnKeyDown hands every key back to the application.
class ShellHooks final : public ServiceHooks {
 public:
  void stop_dictation(TextService&) override {}
  void commit_and_hide(TextService&) override {}
  void hide_candidates(TextService&) override {}
  void hide_windows_now(TextService&) override {}
  void dismiss_suggestions(TextService&) override {}
  HResult key_down(TextService&, ComUnknown*, uint16_t, Bool* eaten) override {
    *eaten = 0;
    return kSOk;
  }
};

}  // namespace kiv::tsf
