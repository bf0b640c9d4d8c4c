// The page's internals object: the one script the shell injects into every
// HTML page it serves, and so the page's only way to the program. It puts
// `__KIV_INTERNALS__` on the page's global object, in the top frame only:
//
//   invoke(command, args, options)  a page command: JSON arguments, or a raw
//                                   byte body when options.headers is given
//                                   (POST /ipc/<command>); resolves to the
//                                   answer, rejects with the error text
//   shell(operation, args)          a shell operation (POST /shell/<operation>)
//   listen(event, handler)          the program's events (GET /events, one
//                                   server-sent-events stream); resolves to
//                                   an unlisten function once listening
//
// The script is fixed text, so the policy admits it by its hash; the
// page's own scripts are files of its origin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::app {

std::string_view internals_script();

// The policy sources of the scripts the shell injects ('sha256-…').
std::vector<std::string> injected_script_hashes();

// `html` with the internals script placed first inside its <head> (or
// before everything when it has none), then the frame's theme colour; in
// the "dark" theme the root's data-theme is made "dark" too, so that the
// page's first paint is already in the window's theme.
std::string inject_internals(std::string_view html, std::string_view theme = "light");

}  // namespace kiv::app
