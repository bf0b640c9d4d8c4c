/*
 * Creates a text service on a fake module and drives it through its identity pointer as a COM host
 * would. Each test pairs an answer with its effect on the reference count, which is 1 while only
 * the fixture holds the object. The marshal tests cover the wrapper both without and with an inner
 * marshaler. The weak reference test destroys the service midway and uses the module's live-object
 * count to show that it is really gone.
 */
#include "tsf/src/com_object.h"

#include <gtest/gtest.h>

#include "core/src/testing/scratch_folder.h"
#include "tsf/src/testing/fake_platform.h"
#include "tsf/src/text_service.h"

namespace kiv::tsf {
namespace {

using testing::query;
using testing::references;

TEST(GuidTest, FormatsAndParsesTheBracedForm) {
  constexpr Guid kClsid = {
      0x2CF33833, 0x82FA, 0x4121, {0xA5, 0x23, 0x2C, 0xAA, 0x87, 0x43, 0x49, 0x0D}};
  // Formatting gives uppercase digits, while parsing takes lowercase ones too.
  EXPECT_EQ(format_guid(kClsid), "{2CF33833-82FA-4121-A523-2CAA8743490D}");
  EXPECT_EQ(parse_guid("{2cf33833-82fa-4121-a523-2caa8743490d}"), kClsid);
  // In turn: empty, no braces, a hyphen missing, a character after the closing brace, and G, which
  // is no hex digit.
  for (const char* bad :
       {"", "2CF33833-82FA-4121-A523-2CAA8743490D", "{2CF33833-82FA-4121-A5232CAA8743490D}",
        "{2CF33833-82FA-4121-A523-2CAA8743490D}x", "{2CF33833-82FA-4121-A523-2CAA8743490G}"}) {
    EXPECT_FALSE(parse_guid(bad)) << bad;
  }
}

class ComObjectTest : public ::testing::Test {
 protected:
  ComObjectTest() : fakes_(core::testing::scratch_folder()) {}
  void SetUp() override {
    // The new object already carries its first reference, so it is adopted. Sharing it would add a
    // second one, and resetting service_ would no longer destroy the object.
    service_ = ComRef<TextService>::adopt(TextService::create(*fakes_.module));
  }

  ComUnknown* identity() { return service_->identity(); }

  // Declared before service_, so it is destroyed after it: the service still has its module while
  // it is released.
  testing::TestModule fakes_;
  ComRef<TextService> service_;
};

TEST_F(ComObjectTest, IdentityInterfacesAnswerTheSamePointer) {
  auto unknown = query<ComUnknown>(identity(), kIidUnknown);
  auto inspectable = query<ComUnknown>(identity(), kIidInspectable);
  auto agile = query<ComUnknown>(identity(), kIidAgileObject);
  auto sink = query<ComKeyEventSink>(identity(), kIidKeyEventSink);
  ASSERT_TRUE(unknown && inspectable && agile && sink);
  // COM compares objects by their IUnknown pointer, so these answers must be equal as addresses,
  // not merely usable.
  EXPECT_EQ(unknown.get(), inspectable.get());
  EXPECT_EQ(unknown.get(), agile.get());
  // Any table leads back to the identity.
  EXPECT_EQ(query<ComUnknown>(sink.get(), kIidUnknown).get(), unknown.get());
}

TEST_F(ComObjectTest, ThePlainProcessorInterfaceIsTheExTable) {
  auto ex = query<ComTextInputProcessorEx>(identity(), kIidTextInputProcessorEx);
  auto plain = query<ComTextInputProcessor>(identity(), kIidTextInputProcessor);
  ASSERT_TRUE(ex && plain);
  // Compared as void* because the point is the address: one table serves both interface ids.
  EXPECT_EQ(static_cast<void*>(ex.get()), static_cast<void*>(plain.get()));
}

TEST_F(ComObjectTest, EveryAnswerAddsOneReferenceAndOthersAreRefused) {
  EXPECT_EQ(references(identity()), 1u);
  {
    auto composition = query<ComUnknown>(identity(), kIidCompositionSink);
    auto thread_sink = query<ComUnknown>(identity(), kIidThreadMgrEventSink);
    // The fixture's reference plus the two held here make 3; the end of the scope brings it back
    // to 1.
    EXPECT_EQ(references(identity()), 3u);
  }
  EXPECT_EQ(references(identity()), 1u);

  // A recognisable non-null value tells a pointer that was set to null from one that was left
  // alone. An unknown interface clears it, but a null iid returns before it is touched.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(identity()->QueryInterface(&kIidClassFactory, &out), kENoInterface);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(identity()->QueryInterface(nullptr, &out), kEPointer);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(identity()->QueryInterface(&kIidUnknown, nullptr), kEPointer);
  EXPECT_EQ(references(identity()), 1u);
}

TEST_F(ComObjectTest, InspectableAnswersNothingAndBaseTrust) {
  auto* inspectable = static_cast<ComInspectable*>(identity());
  // The starting values 7, 0x1 and 5 differ from the expected answers, so each check proves that
  // the method wrote its output.
  uint32_t count = 7;
  Guid* iids = reinterpret_cast<Guid*>(0x1);
  EXPECT_EQ(inspectable->GetIids(&count, &iids), kSOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(iids, nullptr);
  void* name = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(inspectable->GetRuntimeClassName(&name), kSOk);
  EXPECT_EQ(name, nullptr);
  int32_t level = 5;
  EXPECT_EQ(inspectable->GetTrustLevel(&level), kSOk);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(inspectable->GetIids(nullptr, &iids), kEPointer);
  EXPECT_EQ(inspectable->GetRuntimeClassName(nullptr), kEPointer);
  EXPECT_EQ(inspectable->GetTrustLevel(nullptr), kEPointer);
}

TEST_F(ComObjectTest, TheMarshalerKeepsTheIdentityAndTheObject) {
  auto marshal = query<ComMarshal>(identity(), kIidMarshal);
  ASSERT_TRUE(marshal);
  EXPECT_EQ(query<ComUnknown>(marshal.get(), kIidUnknown).get(), identity());
  EXPECT_EQ(query<ComMarshal>(marshal.get(), kIidMarshal).get(), marshal.get());
  // One reference is the fixture's and one is the wrapper's own. The temporaries of the two
  // queries above are already released.
  EXPECT_EQ(references(identity()), 2u);
  uint32_t size = 0;
  // E_NOTIMPL is what the wrapper answers when it has no inner marshaler.
  EXPECT_EQ(marshal->GetMarshalSizeMax(&kIidUnknown, nullptr, 0, nullptr, 0, &size), kENotImpl);
  marshal.reset();
  EXPECT_EQ(references(identity()), 1u);
}

// An IMarshal that counts the calls forwarded to it.
class CountingMarshal final : public ComMarshal {
 public:
  HResult KIV_COM_CALL QueryInterface(const Guid*, void**) override { return kENoInterface; }
  // Only counts and never deletes, since the test keeps this object on the stack.
  uint32_t KIV_COM_CALL AddRef() override { return ++count; }
  uint32_t KIV_COM_CALL Release() override { return --count; }
  HResult KIV_COM_CALL GetUnmarshalClass(const Guid*, void*, uint32_t, void*, uint32_t,
                                         Guid*) override {
    return ++calls, kSOk;
  }
  HResult KIV_COM_CALL GetMarshalSizeMax(const Guid*, void*, uint32_t, void*, uint32_t,
                                         uint32_t* size) override {
    *size = 24;
    return ++calls, kSOk;
  }
  HResult KIV_COM_CALL MarshalInterface(ComUnknown*, const Guid*, void*, uint32_t, void*,
                                        uint32_t) override {
    return ++calls, kSOk;
  }
  HResult KIV_COM_CALL UnmarshalInterface(ComUnknown*, const Guid*, void**) override {
    return ++calls, kSOk;
  }
  HResult KIV_COM_CALL ReleaseMarshalData(ComUnknown*) override { return ++calls, kSOk; }
  HResult KIV_COM_CALL DisconnectObject(uint32_t) override { return ++calls, kSOk; }

  uint32_t count = 1;
  int calls = 0;
};

TEST_F(ComObjectTest, TheMarshalWrapperForwardsToTheSystemMarshaler) {
  CountingMarshal inner;
  void* out = nullptr;
  // The shared reference raises the inner count from 1 to 2 for as long as the wrapper lives.
  ASSERT_EQ(wrap_marshal(identity(), ComRef<ComMarshal>::share(&inner), &out), kSOk);
  auto marshal = ComRef<ComMarshal>::adopt(static_cast<ComMarshal*>(out));
  uint32_t size = 0;
  EXPECT_EQ(marshal->GetMarshalSizeMax(&kIidUnknown, nullptr, 0, nullptr, 0, &size), kSOk);
  EXPECT_EQ(size, 24u);
  EXPECT_EQ(marshal->DisconnectObject(0), kSOk);
  // One call for the size and one for the disconnect; the 24 above can only have come from the
  // inner object.
  EXPECT_EQ(inner.calls, 2);
  marshal.reset();
  // Releasing the wrapper gives back its reference, 2 - 1 = 1.
  EXPECT_EQ(inner.count, 1u);
}

TEST_F(ComObjectTest, AWeakReferenceHasItsOwnCountAndOutlivesTheObject) {
  auto source = query<ComWeakReferenceSource>(identity(), kIidWeakReferenceSource);
  ASSERT_TRUE(source);
  ComWeakReference* weak_out = nullptr;
  ASSERT_EQ(source->GetWeakReference(&weak_out), kSOk);
  auto weak = ComRef<ComWeakReference>::adopt(weak_out);
  // The source is itself a reference to the object and must go before the count is read.
  source.reset();
  // The weak reference holds no reference to the object.
  EXPECT_EQ(references(identity()), 1u);

  ComInspectable* resolved = nullptr;
  ASSERT_EQ(weak->Resolve(&kIidKeyEventSink, &resolved), kSOk);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(query<ComUnknown>(resolved, kIidUnknown).get(), identity());
  // Resolve hands out a counted pointer. If it were kept, resetting service_ below would leave the
  // object alive.
  resolved->Release();

  EXPECT_EQ(fakes_.module->live_objects(), 1u);
  service_.reset();
  EXPECT_EQ(fakes_.module->live_objects(), 0u);
  resolved = reinterpret_cast<ComInspectable*>(0x1);
  // A dead object is not an error: the call succeeds and overwrites the output with null.
  EXPECT_EQ(weak->Resolve(&kIidUnknown, &resolved), kSOk);
  EXPECT_EQ(resolved, nullptr);
  EXPECT_EQ(weak->Resolve(nullptr, &resolved), kEPointer);
}

}  // namespace
}  // namespace kiv::tsf
