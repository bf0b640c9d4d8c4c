// Which application the keyboard is typing into, as the engine's history
// and exclusions name it: the executable's file name, lower-cased
// ("winword.exe"), and its stem with an ASCII first letter made upper case
// ("WINWORD", "Notepad"). The ProcessInfo seam reads the executable's path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kiv::tsf {

struct AppIdentity {
  std::string id;
  std::string name;

  friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  // The running executable's full path as UTF-8 (invalid units replaced);
  // none when it cannot be read.
  virtual std::optional<std::string> executable_path() = 0;
};

// From a path with either separator; both empty for an empty path.
AppIdentity app_identity(std::string_view path);

AppIdentity current_app(ProcessInfo& process);

}  // namespace kiv::tsf
