// Compiled into a Windows test program (not into kiv_ui_testing, whose
// unreferenced objects the linker would leave out): its tests run in the
// COM apartment a UI thread has, entered before the first test and left
// after the last, as the window code and the image decoder expect.
#include <gtest/gtest.h>

#include <memory>

#include "ui/src/testing/test_apartment.h"

namespace kiv::ui::testing {
namespace {

class ApartmentEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { apartment_ = std::make_unique<Apartment>(); }
  void TearDown() override { apartment_.reset(); }

 private:
  std::unique_ptr<Apartment> apartment_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApartmentEnvironment);

}  // namespace
}  // namespace kiv::ui::testing
