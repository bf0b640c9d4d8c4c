// Which operations of the window shell the page may use, fixed at build
// time and checked by the shell before every shell operation runs.
//
// Every admitted operation is admitted for the window labelled "main" and
// for local pages only (pages the shell serves from its asset table, never
// a remote origin such as the avatar frame); opening an address is further
// held to the scope "http://*", "https://*", "ms-settings:notifications".
// Everything else is refused and runs nothing. The program's own commands
// need no entry: the dispatcher refuses a name it does not know.
//
// Operations are named "<service>.<operation>" ("window.set_theme",
// "opener.open_url"). Immutable; any thread.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::app {

inline constexpr std::string_view kMainWindow = "main";

struct ShellCaller {
  std::string window;       // the calling window's label
  bool local_page = false;  // the calling page is one of the shell's own
};

class PagePermissions {
 public:
  // The built-in set.
  PagePermissions();

  // Admitted, or the refusal text naming the operation. `address` is the
  // address an "opener.open_url" call opens.
  core::Status check(std::string_view operation, const ShellCaller& caller,
                     std::optional<std::string_view> address = std::nullopt) const;

  bool admits(std::string_view operation) const { return admitted_.contains(operation); }
  // Whether an address matches one of the scope's patterns.
  bool address_in_scope(std::string_view address) const;
  const std::vector<std::string>& address_scope() const { return scope_; }

 private:
  std::set<std::string, std::less<>> admitted_;
  std::vector<std::string> scope_;
};

// Whether `text` matches `pattern`, where "*" stands for any run of bytes
// (none included) and every other byte for itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace kiv::app
