/*
 * Decides whether a shell operation may run: its name must be in a fixed list, then the caller
 * must fit, then, for opening an address, the address must match a pattern. The first test that
 * fails gives the refusal text. Both lists are copied into the object when it is built and only
 * read afterwards, so checks take no lock.
 */
#include "app/src/window/page_permissions.h"

#include <array>

namespace kiv::app {

namespace {

// The admitted operations, by service: what the page uses and the
// read-only and bookkeeping operations that come along with it.
constexpr std::array kAdmitted = {
    // events
    "event.listen", "event.unlisten", "event.emit", "event.emit_to",
    // window: the theme, the read-only queries and the maximize toggle
    "window.set_theme", "window.title", "window.theme", "window.inner_position", "window.outer_position",
    "window.inner_size", "window.outer_size", "window.scale_factor", "window.current_monitor",
    "window.primary_monitor", "window.available_monitors", "window.is_visible", "window.is_focused",
    "window.is_maximized", "window.is_minimized", "window.is_resizable", "window.is_decorated",
    "window.is_closable", "window.is_fullscreen", "window.is_always_on_top", "window.toggle_maximize",
    // dialogs
    "dialog.message", "dialog.open", "dialog.save",
    // notifications
    "notification.is_permission_granted", "notification.request_permission", "notification.permission_state",
    "notification.notify", "notification.register_action_types", "notification.register_listener",
    "notification.get_pending", "notification.get_active", "notification.remove_active", "notification.cancel",
    "notification.create_channel", "notification.delete_channel", "notification.list_channels",
    // opening addresses, within the scope
    "opener.open_url",
    // the defaults of the application, paths, images, menus, tray,
    // resources and webviews
    "app.name", "app.version", "app.identifier", "path.join", "path.resolve", "path.normalize",
    "path.basename", "path.dirname", "path.extname", "image.size", "image.rgba", "menu.new", "menu.items",
    "tray.new", "resources.close", "webview.position", "webview.size",
};

// The first two match by prefix. The last has no star, so it admits that exact address and nothing
// longer. Bytes are compared as they are, so a scheme in capitals doesn't match.
constexpr std::array kScope = {"http://*", "https://*", "ms-settings:notifications"};

}  // namespace

// Each star first takes nothing and grows by one byte at each mismatch after it. For "*b*c"
// against "xbyyc" the first star ends up with "x", the second with "yy", and the final c matches.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point, linear in practice.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Tested before the plain comparison, so a star in the pattern is a wildcard even where the
    // text has a star too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Going back to the latest star is enough: whatever an earlier star could take by growing,
      // the latest one can take as well.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so only trailing stars may be left: "a*" matches "a", while "abc" against
  // "ab" still has its c and fails.
  return p == pattern.size();
}

PagePermissions::PagePermissions() : admitted_(kAdmitted.begin(), kAdmitted.end()), scope_(kScope.begin(), kScope.end()) {}

bool PagePermissions::address_in_scope(std::string_view address) const {
  for (const std::string& pattern : scope_) {
    if (glob_match(pattern, address)) return true;
  }
  return false;
}

core::Status PagePermissions::check(std::string_view operation, const ShellCaller& caller,
                                    std::optional<std::string_view> address) const {
  const std::string name(operation);
  if (!admits(operation)) return core::Error::access_denied("The window doesn't allow " + name + ".");
  if (caller.window != kMainWindow) {
    return core::Error::access_denied("The window doesn't allow " + name + " from the window " + caller.window + ".");
  }
  if (!caller.local_page) return core::Error::access_denied("The window doesn't allow " + name + " from a remote page.");
  // A call without an address is refused like one outside the scope. The optional is tested first
  // because it must not be dereferenced when empty.
  if (operation == "opener.open_url" && (!address || !address_in_scope(*address))) {
    return core::Error::access_denied("The window doesn't open " + std::string(address.value_or("that address")) + ".");
  }
  return {};
}

}  // namespace kiv::app
