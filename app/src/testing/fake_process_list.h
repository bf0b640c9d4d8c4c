// The process list for tests: a fixed listing. The runner and the
// elevation that the install request uses have their fakes with the other
// system fakes (app/src/testing/fake_system.h).
#pragma once

#include <optional>
#include <string>

#include "app/src/update/process_list.h"

namespace kiv::app::testing {

class FakeProcessList final : public ProcessList {
 public:
  std::optional<std::string> listing;
  std::optional<std::string> kiv_processes() override { return listing; }
};

}  // namespace kiv::app::testing
