/*
 * Tests the built-in permissions by operation name, by caller and by address, changing one of them
 * while the others stay acceptable, so that a refusal has a single cause. The matcher behind the
 * address scope is also tested alone.
 */
#include "app/src/window/page_permissions.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

// Passes both caller checks: the main window, showing a local page.
const ShellCaller kPage{"main", true};

TEST(PagePermissionsTest, AdmitsWhatThePageUsesAndRefusesTheRest) {
  const PagePermissions permissions;
  for (const char* op : {"window.set_theme", "window.theme", "window.is_maximized", "window.toggle_maximize",
                         "event.listen", "event.unlisten", "dialog.message", "dialog.save", "dialog.open",
                         "notification.is_permission_granted", "notification.request_permission",
                         "notification.notify", "app.version"}) {
    EXPECT_TRUE(permissions.check(op, kPage).ok()) << op;
  }
  // The last name is an admitted one with a space after it: names are compared whole, without
  // trimming.
  for (const char* op : {"window.set_title", "window.close", "window.set_size", "window.minimize",
                         "window.maximize", "window.set_focus", "window.set_always_on_top", "webview.create",
                         "webview.set_zoom", "webview.print", "opener.open_path", "opener.reveal_item_in_dir",
                         "fs.read_file", "shell.execute", "http.fetch", "clipboard.write_text",
                         "global_shortcut.register", "updater.check", "", "window.set_theme "}) {
    const core::Status status = permissions.check(op, kPage);
    EXPECT_FALSE(status.ok()) << op;
    // EXPECT_FALSE lets the test go on after a failure, so the error is read only when there is
    // one.
    if (!status.ok()) {
      EXPECT_EQ(status.error().code, core::ErrorCode::AccessDenied);
    }
  }
}

TEST(PagePermissionsTest, OnlyTheMainWindowsOwnPages) {
  const PagePermissions permissions;
  EXPECT_FALSE(permissions.check("window.set_theme", {"other", true}).ok());
  EXPECT_FALSE(permissions.check("window.set_theme", {"main", false}).ok());
  // This address is within the scope, so the remote page alone causes the refusal.
  EXPECT_FALSE(permissions.check("opener.open_url", {"main", false}, "https://kiv.quorlen.example").ok());
}

TEST(PagePermissionsTest, AddressesOnlyWithinTheScope) {
  const PagePermissions permissions;
  for (const char* address : {"https://kiv.quorlen.example/home", "http://example.org", "https://",
                              "ms-settings:notifications"}) {
    EXPECT_TRUE(permissions.check("opener.open_url", kPage, address).ok()) << address;
  }
  // A pattern must cover the whole address: "notifications2" has one byte too many, and a leading
  // space or capitals already differ at the first byte.
  for (const char* address : {"file:///etc/passwd", "ms-settings:display", "ms-settings:notifications2",
                              "javascript:alert(1)", "HTTPS://example.org", " https://example.org", "ftp://x",
                              "/home/user", ""}) {
    EXPECT_FALSE(permissions.check("opener.open_url", kPage, address).ok()) << address;
  }
  EXPECT_FALSE(permissions.check("opener.open_url", kPage).ok());
}

TEST(GlobMatchTest, StarMatchesAnyRun) {
  EXPECT_TRUE(glob_match("a*", "a"));
  EXPECT_TRUE(glob_match("*b*c", "xbyyc"));
  // The first star takes "X" and the second "Yb".
  EXPECT_TRUE(glob_match("a*b*", "aXbYb"));
  // The c matches but d is left over; the star then grows past both, and the pattern's c stays
  // unmatched.
  EXPECT_FALSE(glob_match("a*c", "abcd"));
  EXPECT_FALSE(glob_match("abc", "ab"));
  EXPECT_TRUE(glob_match("", ""));
}

}  // namespace
}  // namespace kiv::app
