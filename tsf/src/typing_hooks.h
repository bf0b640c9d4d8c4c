// The hooks of the library: key-down handling, commit and hide, the
// pop-ups, their clicks and dictation, as key_down.h, refresh.h, clicks.h
// and dictation_service.h define them. Stateless; one per Module.
#pragma once

#include "tsf/src/service_hooks.h"

namespace kiv::tsf {

class TypingHooks final : public ServiceHooks {
 public:
  void stop_dictation(const Service& service) override;
  void commit_and_hide(const Service& service) override;
  void hide_candidates(const Service& service) override;
  void hide_windows_now(const Service& service) override;
  void dismiss_suggestions(const Service& service) override;
  HResult key_down(const Service& service, ComUnknown* context, uint16_t vk,
                   Bool* eaten) override;
  void click(const Service& service, const ui::ClickAction& action) override;
};

}  // namespace kiv::tsf
