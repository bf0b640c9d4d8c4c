// The places where typing into documents, the pop-up windows and dictation
// plug into the service shell: activation, deactivation, focus changes,
// composition ends, the key test, OnKeyDown and the windows' clicks call
// them at the points where those parts act. Held by the Module; called on
// the host's UI thread, never while the service state is borrowed.
//
// TypingHooks (typing_hooks.h) is the library's; the shell's tests record
// the calls instead.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"

namespace kiv::ui {
struct ClickAction;
}  // namespace kiv::ui

namespace kiv::tsf {

struct Service;

class ServiceHooks {
 public:
  virtual ~ServiceHooks() = default;
  // Deactivation stops a running dictation first.
  virtual void stop_dictation(const Service& service) = 0;
  // Deactivation and every focus change: commit what is composed into the
  // document of the last key, drop the next-word suggestions, hide the
  // candidate window.
  virtual void commit_and_hide(const Service& service) = 0;
  // The application ended the composition: start hiding the candidates.
  virtual void hide_candidates(const Service& service) = 0;
  // Deactivation: hide both pop-ups at once.
  virtual void hide_windows_now(const Service& service) = 0;
  // The key test let through a key that nothing took: drop the next-word
  // suggestions.
  virtual void dismiss_suggestions(const Service& service) = 0;
  // ITfKeyEventSink::OnKeyDown for a key the key test said is eaten; writes
  // `eaten` on success.
  virtual HResult key_down(const Service& service, ComUnknown* context, uint16_t vk,
                           Bool* eaten) = 0;
  // A click on one of the pop-ups the service showed (click_callback in
  // service.h).
  virtual void click(const Service& service, const ui::ClickAction& action) = 0;
};

}  // namespace kiv::tsf
