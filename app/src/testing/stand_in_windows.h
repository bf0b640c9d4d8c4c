// For tests on Linux: a stand-in "Windows" folder in a scratch folder,
// whose tools (System32/sc, wevtutil, regsvr32, the PowerShell,
// SysWOW64/regsvr32, explorer, shutdown) are small shell scripts that log
// their argument vector and answer with canned output and exit codes.
//
// A tool's answer for a call is looked up by the tool's name and its first
// two arguments ("sc qc TabletInputService"), then by the name and the
// first argument, then by the name alone; sc answers 1060 (no such
// service) when nothing is canned, every other tool 0 and no output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kiv::app::testing {

class StandInWindows {
 public:
  // Creates `folder` with the tools and an empty log.
  explicit StandInWindows(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  // `key` is "tool", "tool arg1" or "tool arg1 arg2".
  void answer(const std::string& key, int exit_code, const std::string& output = "");
  // The sc answers of a service: its "qc" and "query" output.
  void service(const std::string& name, int start_type, int state);

  // Each logged call: the tool's name, then its arguments.
  std::vector<std::vector<std::string>> calls() const;
  void clear_calls();

 private:
  std::filesystem::path folder_;
  std::filesystem::path canned_;
  std::filesystem::path log_;
};

}  // namespace kiv::app::testing
