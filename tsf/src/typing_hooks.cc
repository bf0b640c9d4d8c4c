/*
 * Passes each hook on to the free function or pop-up host that does the work. TextService reaches
 * these methods through the module's hooks, which lets tests put recording hooks in their place.
 */
#include "tsf/src/typing_hooks.h"

#include "tsf/src/clicks.h"
#include "tsf/src/dictation_service.h"
#include "tsf/src/key_down.h"
#include "tsf/src/refresh.h"

namespace kiv::tsf {

// The tsf:: is needed: without it the name would find this member again and recurse without end.
// The same holds for the other forwarders that use it.
void TypingHooks::stop_dictation(const Service& service) { tsf::stop_dictation(service); }

void TypingHooks::commit_and_hide(const Service& service) { tsf::commit_and_hide(service); }

void TypingHooks::hide_candidates(const Service& service) { service.popups().hide_candidates(); }

void TypingHooks::hide_windows_now(const Service& service) { service.popups().hide_windows_now(); }

void TypingHooks::dismiss_suggestions(const Service& service) {
  tsf::dismiss_suggestions(service);
}

HResult TypingHooks::key_down(const Service& service, ComUnknown* context, uint16_t vk,
                              Bool* eaten) {
  return tsf::key_down(service, context, vk, eaten);
}

void TypingHooks::click(const Service& service, const ui::ClickAction& action) {
  handle_window_click(service, action);
}

}  // namespace kiv::tsf
