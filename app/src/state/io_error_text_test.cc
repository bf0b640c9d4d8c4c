#include "app/src/state/io_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace kiv::app {
namespace {

TEST(IoErrorText, SystemMessageThenTheCode) {
  EXPECT_EQ(os_error_text(EACCES), std::string(std::strerror(EACCES)) + " (os error 13)");
  const core::Error replaced = core::Error::io("could not create /x/settings.json.1.0.tmp: " + std::string(std::strerror(ENOSPC)));
  EXPECT_EQ(io_error_text(replaced), std::string(std::strerror(ENOSPC)) + " (os error 28)");
  // A failure no system call reported keeps its own words.
  EXPECT_EQ(io_error_text(core::Error::invalid("no file name in /")), "no file name in /");
}

}  // namespace
}  // namespace kiv::app
