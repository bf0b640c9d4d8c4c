/*
 * Checks, on the running system, that a started thread has at least the stack it asked for and
 * that an address inside this test program leads back to the program's own file.
 */
#include "tsf/src/linux/posix_platform.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>

namespace kiv::tsf {
namespace {

TEST(PosixPlatformTest, TheWarmUpThreadGetsTheStackItAskedFor) {
  auto starter = posix_thread_starter();
  std::promise<size_t> stack;
  ASSERT_TRUE(starter->start(
      [&] {
        pthread_attr_t attributes;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
          pthread_attr_getstacksize(&attributes, &size);
          pthread_attr_destroy(&attributes);
        }
        stack.set_value(size);
      },
      kWarmUpStack));
  // A detached thread cannot be joined, so get() does the waiting: it blocks until the body has
  // set the size.
  EXPECT_GE(stack.get_future().get(), kWarmUpStack);
}

TEST(PosixPlatformTest, TheModuleFileIsTheFileHoldingTheAddress) {
  auto file = posix_module_file(reinterpret_cast<const void*>(&posix_module_file));
  std::filesystem::path path;
  ASSERT_EQ(file->path(&path), kSOk);
  EXPECT_EQ(path, std::filesystem::path(*own_executable_path()));
}

}  // namespace
}  // namespace kiv::tsf
