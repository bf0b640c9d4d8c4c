// kiv_tsf_smoke PATH_OF_kiv_tsf.dll: a host of the text service's DLL, run
// under wine by the Windows build's tests. It loads the library by path,
// as a host application's framework does, and checks what its COM entry
// points and objects answer: argument errors, another class, the factory,
// aggregation, the interfaces of a text service, weak references,
// marshaling, and when the library may be unloaded. Prints each failed
// check; exits 1 when any failed.
#include <windows.h>
#include <msctf.h>
#include <objidl.h>

#include <cstdio>
#include <initializer_list>

#include "sdk/win32/text_input_processor_ex.h"
#include "sdk/win32/weak_reference.h"

namespace {

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(const CLSID*, const IID*, void**);
using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

// {2CF33833-82FA-4121-A523-2CAA8743490D}
constexpr CLSID kTextServiceClass = {
    0x2cf33833, 0x82fa, 0x4121, {0xa5, 0x23, 0x2c, 0xaa, 0x87, 0x43, 0x49, 0x0d}};

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    ++failures;
  }
}
#define CHECK(cond) check((cond), #cond)

template <class Fn>
Fn function(HMODULE library, const char* name) {
  const FARPROC found = GetProcAddress(library, name);
  if (found == nullptr) std::fprintf(stderr, "missing export %s\n", name);
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found));
}

// Whether the object answers `iid`; the answer is released.
bool answers(IUnknown* object, REFIID iid) {
  void* out = nullptr;
  const HRESULT hr = object->QueryInterface(iid, &out);
  if (SUCCEEDED(hr) && out != nullptr) static_cast<IUnknown*>(out)->Release();
  return hr == S_OK && out != nullptr;
}

void check_text_service(IClassFactory* factory, CanUnloadNowFn can_unload_now) {
  ITfTextInputProcessorEx* tip = nullptr;
  CHECK(factory->CreateInstance(nullptr, __uuidof(ITfTextInputProcessorEx),
                                reinterpret_cast<void**>(&tip)) == S_OK);
  if (tip == nullptr) return;
  CHECK(can_unload_now() == S_FALSE);  // a live text service, never activated

  void* plain = nullptr;
  CHECK(tip->QueryInterface(IID_ITfTextInputProcessor, &plain) == S_OK);
  CHECK(plain == tip);  // ITfTextInputProcessor shares the Ex table
  if (plain != nullptr) tip->Release();
  CHECK(answers(tip, IID_IUnknown));
  CHECK(answers(tip, __uuidof(IInspectable)));
  CHECK(answers(tip, IID_ITfKeyEventSink));
  CHECK(answers(tip, IID_ITfCompositionSink));
  CHECK(answers(tip, IID_ITfThreadMgrEventSink));
  CHECK(answers(tip, IID_IAgileObject));
  CHECK(answers(tip, IID_IMarshal));

  IWeakReferenceSource* source = nullptr;
  CHECK(tip->QueryInterface(__uuidof(IWeakReferenceSource), reinterpret_cast<void**>(&source)) ==
        S_OK);
  if (source != nullptr) {
    IWeakReference* weak = nullptr;
    CHECK(source->GetWeakReference(&weak) == S_OK);
    if (weak != nullptr) {
      IInspectable* again = nullptr;
      CHECK(weak->Resolve(IID_ITfKeyEventSink, &again) == S_OK && again != nullptr);
      if (again != nullptr) again->Release();
      weak->Release();
    }
    source->Release();
  }

  void* other = reinterpret_cast<void*>(1);
  CHECK(tip->QueryInterface(IID_IPersist, &other) == E_NOINTERFACE);
  CHECK(other == nullptr);
  CHECK(tip->QueryInterface(IID_IUnknown, nullptr) == E_POINTER);

  tip->Release();
  CHECK(can_unload_now() == S_OK);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv_tsf_smoke PATH_OF_kiv_tsf.dll\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  const auto get_class_object = function<GetClassObjectFn>(library, "DllGetClassObject");
  const auto can_unload_now = function<CanUnloadNowFn>(library, "DllCanUnloadNow");
  for (const char* name : {"DllMain", "DllRegisterServer", "DllUnregisterServer"}) {
    CHECK(GetProcAddress(library, name) != nullptr);
  }
  if (get_class_object == nullptr || can_unload_now == nullptr) return 1;

  // Null arguments touch nothing.
  void* const kUntouched = reinterpret_cast<void*>(1);
  void* out = kUntouched;
  CHECK(get_class_object(nullptr, &IID_IClassFactory, &out) == E_POINTER);
  CHECK(get_class_object(&kTextServiceClass, nullptr, &out) == E_POINTER);
  CHECK(out == kUntouched);
  CHECK(get_class_object(&kTextServiceClass, &IID_IClassFactory, nullptr) == E_POINTER);

  CHECK(get_class_object(&IID_IClassFactory, &IID_IClassFactory, &out) == CLASS_E_CLASSNOTAVAILABLE);
  CHECK(out == nullptr);
  out = kUntouched;
  CHECK(get_class_object(&kTextServiceClass, &IID_ITfKeyEventSink, &out) == E_NOINTERFACE);
  CHECK(out == nullptr);

  IClassFactory* factory = nullptr;
  CHECK(get_class_object(&kTextServiceClass, &IID_IClassFactory,
                         reinterpret_cast<void**>(&factory)) == S_OK);
  if (factory == nullptr) return 1;
  CHECK(answers(factory, IID_IAgileObject));
  CHECK(answers(factory, IID_IMarshal));
  CHECK(answers(factory, __uuidof(IWeakReferenceSource)));
  CHECK(!answers(factory, IID_ITfTextInputProcessor));
  CHECK(can_unload_now() == S_OK);  // a factory alone keeps nothing loaded

  CHECK(factory->LockServer(TRUE) == S_OK);
  CHECK(can_unload_now() == S_FALSE);
  CHECK(factory->LockServer(FALSE) == S_OK);
  CHECK(can_unload_now() == S_OK);

  out = kUntouched;
  CHECK(factory->CreateInstance(factory, IID_IUnknown, &out) == CLASS_E_NOAGGREGATION);
  CHECK(out == nullptr);
  CHECK(can_unload_now() == S_OK);  // no text service was built
  CHECK(factory->CreateInstance(nullptr, IID_IUnknown, nullptr) == E_POINTER);

  check_text_service(factory, can_unload_now);
  factory->Release();
  CHECK(can_unload_now() == S_OK);

  if (failures != 0) {
    std::fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  std::printf("kiv_tsf.dll answered as expected\n");
  return 0;
}
