// The Linux process list: read from /proc, where a program named "kiv"
// stands for the image "kiv.exe". Any thread.
#pragma once

#include <filesystem>

#include "app/src/update/process_list.h"

namespace kiv::app {

class ProcProcessList final : public ProcessList {
 public:
  explicit ProcProcessList(std::filesystem::path proc = "/proc") : proc_(std::move(proc)) {}
  // One line `"kiv.exe","PID"` for each process whose name is "kiv".
  std::optional<std::string> kiv_processes() override;

 private:
  std::filesystem::path proc_;
};

}  // namespace kiv::app
