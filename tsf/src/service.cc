/*
 * Gives the typing parts their engine session, kept in the service state, and wraps the module's
 * click hook for a window.
 */
#include "tsf/src/service.h"

#include <functional>
#include <utility>

#include "tsf/src/service_hooks.h"

namespace kiv::tsf {

core::Session* engine_session(Module& module, ServiceFields& fields) {
  if (fields.session) return &*fields.session;
  std::shared_ptr<core::Context> context = module.context();
  // Nothing is stored on this path, so a later call tries again.
  if (!context) return nullptr;
  fields.session.emplace(std::move(context));
  return &*fields.session;
}

ClickCallback click_callback(const Service& service) {
  return std::make_shared<const std::function<void(const ui::ClickAction&)>>(
      [service](const ui::ClickAction& action) { service.module->hooks().click(service, action); });
}

}  // namespace kiv::tsf
