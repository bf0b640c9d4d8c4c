// The single instance on the system's named mutex and message window: a
// later start hands over to the first, a released first frees the
// instance, and a mutex with no window behind it leaves a later start
// alone. Each test has identifiers of this process's own, so parallel runs
// never meet.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/src/startup/single_instance.h"
#include "core/src/base/os.h"
#include "core/src/base/win32/wide.h"

namespace kiv::app {
namespace {

using Outcome = InstanceClaim::Outcome;

InstanceOptions options_for(const char* name) {
  InstanceOptions options;
  options.identifier =
      std::string("kiv.test.") + name + "." + std::to_string(core::os::process_id());
  return options;
}

TEST(SingleInstanceWin32, ALaterStartHandsOverToTheFirst) {
  const InstanceOptions options = options_for("handover");
  std::mutex mutex;
  std::vector<HandOver> got;
  InstanceClaim first = claim_single_instance(options, {{"kiv"}, "C:\\"}, [&](HandOver h) {
    std::lock_guard lock(mutex);
    got.push_back(std::move(h));
  });
  ASSERT_EQ(first.outcome, Outcome::kFirst) << first.detail;

  // SendMessage returns once the first has taken the hand-over.
  const HandOver later_start{{"kiv", "--page", "\xe0\xa6\x95"}, "C:\\Users"};
  InstanceClaim later = claim_single_instance(options, later_start, [](HandOver) {
    ADD_FAILURE() << "a later start never receives";
  });
  EXPECT_EQ(later.outcome, Outcome::kHandedOver) << later.detail;
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, std::vector<HandOver>{later_start});
  }

  first.holder.reset();
  InstanceClaim next = claim_single_instance(options, {{"kiv"}, "C:\\"}, [](HandOver) {});
  EXPECT_EQ(next.outcome, Outcome::kFirst) << next.detail;
}

TEST(SingleInstanceWin32, AMutexWithNoWindowLeavesALaterStartAlone) {
  const InstanceOptions options = options_for("silent");
  // Held as the first's would be, with no message window behind it.
  HANDLE held = CreateMutexW(nullptr, FALSE, (core::wide(options.identifier) + L"-sim").c_str());
  ASSERT_NE(held, nullptr);
  InstanceClaim later = claim_single_instance(options, {{"kiv"}, "C:\\"}, [](HandOver) {});
  EXPECT_EQ(later.outcome, Outcome::kAlone);
  EXPECT_NE(later.detail.find("message window"), std::string::npos) << later.detail;
  CloseHandle(held);
}

}  // namespace
}  // namespace kiv::app
