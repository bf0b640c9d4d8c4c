/*
 * Drives the entry points against a module built on fake platform parts, with a fresh one for each
 * test. The tests follow the path of a host: get the factory, create services from it, release
 * them, and ask in between whether the library may unload. The module's live-object and lock
 * counts show what each call left behind.
 */
#include "tsf/src/entry_points.h"

#include <gtest/gtest.h>

#include "core/src/testing/scratch_folder.h"
#include "tsf/src/registration.h"
#include "tsf/src/testing/fake_platform.h"

namespace kiv::tsf {
namespace {

using testing::query;

class EntryPointsTest : public ::testing::Test {
 protected:
  EntryPointsTest() : fakes_(core::testing::scratch_folder()) {}
  Module& module() { return *fakes_.module; }

  // The entry point already hands over one reference, so adopt takes it as it is; adding another
  // would leak the factory.
  ComRef<ComClassFactory> factory() {
    void* out = nullptr;
    EXPECT_EQ(dll_get_class_object(module(), &kTextServiceClsid, &kIidClassFactory, &out), kSOk);
    return ComRef<ComClassFactory>::adopt(static_cast<ComClassFactory*>(out));
  }

  testing::TestModule fakes_;
};

TEST_F(EntryPointsTest, GetClassObjectChecksItsArguments) {
  // A made-up address that is only compared, never followed; it shows whether a call wrote to out.
  void* const untouched = reinterpret_cast<void*>(0x1);
  void* out = untouched;
  EXPECT_EQ(dll_get_class_object(module(), nullptr, &kIidClassFactory, &out), kEPointer);
  EXPECT_EQ(dll_get_class_object(module(), &kTextServiceClsid, nullptr, &out), kEPointer);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(dll_get_class_object(module(), &kTextServiceClsid, &kIidClassFactory, nullptr),
            kEPointer);

  // A well-formed id of something other than the class. Unlike the null cases above, this refusal
  // clears out first.
  EXPECT_EQ(dll_get_class_object(module(), &kProfileGuid, &kIidClassFactory, &out),
            kClassEClassNotAvailable);
  EXPECT_EQ(out, nullptr);
  out = untouched;
  EXPECT_EQ(dll_get_class_object(module(), &kTextServiceClsid, &kIidKeyEventSink, &out),
            kENoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(factory());
}

TEST_F(EntryPointsTest, CreateInstanceBuildsAFreshServiceAndRefusesAnOuterObject) {
  ComRef<ComClassFactory> classes = factory();
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(classes->CreateInstance(nullptr, nullptr, &out), kEPointer);
  EXPECT_EQ(classes->CreateInstance(nullptr, &kIidTextInputProcessorEx, nullptr), kEPointer);
  // The factory stands in as the outer object; any non-null pointer is refused.
  EXPECT_EQ(classes->CreateInstance(classes.get(), &kIidTextInputProcessorEx, &out),
            kClassENoAggregation);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module().live_objects(), 0u);

  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(classes->CreateInstance(nullptr, &kIidTextInputProcessorEx, &first), kSOk);
  ASSERT_EQ(classes->CreateInstance(nullptr, &kIidUnknown, &second), kSOk);
  auto a = ComRef<ComUnknown>::adopt(static_cast<ComUnknown*>(first));
  auto b = ComRef<ComUnknown>::adopt(static_cast<ComUnknown*>(second));
  // Two COM pointers can be compared for identity only as IUnknown, and a was asked for as another
  // interface, so it is queried again first.
  EXPECT_NE(query<ComUnknown>(a.get(), kIidUnknown).get(), b.get());
  EXPECT_EQ(module().live_objects(), 2u);

  EXPECT_EQ(classes->CreateInstance(nullptr, &kIidClassFactory, &out), kENoInterface);
  EXPECT_EQ(out, nullptr);
  // The service built for the refused query was released again, so the count is back at 2.
  EXPECT_EQ(module().live_objects(), 2u);
}

TEST_F(EntryPointsTest, UnloadWaitsForLocksAndLiveServices) {
  ComRef<ComClassFactory> classes = factory();
  EXPECT_EQ(dll_can_unload_now(module()), kSOk);
  EXPECT_EQ(classes->LockServer(1), kSOk);
  EXPECT_EQ(dll_can_unload_now(module()), kSFalse);
  EXPECT_EQ(classes->LockServer(0), kSOk);
  EXPECT_EQ(dll_can_unload_now(module()), kSOk);

  // An unlock too many does not wrap round to four billion locks.
  EXPECT_EQ(classes->LockServer(0), kSOk);
  EXPECT_EQ(module().server_locks(), 0u);
  EXPECT_EQ(dll_can_unload_now(module()), kSOk);

  void* out = nullptr;
  ASSERT_EQ(classes->CreateInstance(nullptr, &kIidTextInputProcessorEx, &out), kSOk);
  // The service must outlive the factory that made it.
  classes.reset();
  // A service that was never activated still holds the library.
  EXPECT_EQ(dll_can_unload_now(module()), kSFalse);
  static_cast<ComUnknown*>(out)->Release();
  EXPECT_EQ(dll_can_unload_now(module()), kSOk);
}

TEST_F(EntryPointsTest, DllMainKeepsTheInstanceOnProcessAttachOnly) {
  int instance = 0;
  // Any reason other than 1 must leave the instance unset.
  dll_main(module(), &instance, 0);
  EXPECT_EQ(module().instance(), nullptr);
  dll_main(module(), &instance, kProcessAttach);
  EXPECT_EQ(module().instance(), &instance);
}

}  // namespace
}  // namespace kiv::tsf
