// The tables of the framework interfaces the text service implements, in
// the framework's slot order, with their interface ids and the framework's
// constants the service uses. Framework objects handed to these methods
// (thread managers, contexts, document managers, compositions, streams)
// arrive as plain ComUnknown pointers; the Framework seam turns the two the
// service uses into its own terms.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"

namespace kiv::tsf {

using ClientId = uint32_t;
using EditCookie = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;

// The position of each declaration fixes its slot, after those inherited from ComUnknown. Adding,
// removing or moving a virtual method here or in the tables below breaks callers that were built
// against the framework's layout.
class ComClassFactory : public ComUnknown {
 public:
  // A non-null outer asks for aggregation, which ClassFactory refuses. On success the caller owns
  // one reference in out.
  virtual HResult KIV_COM_CALL CreateInstance(ComUnknown* outer, const Guid* iid, void** out) = 0;
  virtual HResult KIV_COM_CALL LockServer(Bool lock) = 0;

 protected:
  // Protected, so nobody can delete through an interface pointer instead of calling Release, and
  // not virtual, because a virtual destructor would take up slots in the table. The same holds for
  // the interfaces below.
  ~ComClassFactory() = default;
};

class ComTextInputProcessor : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL Activate(ComUnknown* thread_mgr, ClientId client_id) = 0;
  virtual HResult KIV_COM_CALL Deactivate() = 0;

 protected:
  ~ComTextInputProcessor() = default;
};

// By inheriting, its table begins with the Activate and Deactivate slots, so one pointer can serve
// both interface ids.
class ComTextInputProcessorEx : public ComTextInputProcessor {
 public:
  virtual HResult KIV_COM_CALL ActivateEx(ComUnknown* thread_mgr, ClientId client_id,
                                          uint32_t flags) = 0;

 protected:
  ~ComTextInputProcessorEx() = default;
};

class ComKeyEventSink : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL OnSetFocus(Bool foreground) = 0;
  // Only asks whether the key would be eaten. The answer may be out of date by the time OnKeyDown
  // comes, which is why key_down runs the key test again.
  virtual HResult KIV_COM_CALL OnTestKeyDown(ComUnknown* context, WParam key, LParam data,
                                             Bool* eaten) = 0;
  virtual HResult KIV_COM_CALL OnTestKeyUp(ComUnknown* context, WParam key, LParam data,
                                           Bool* eaten) = 0;
  // Here the key takes effect. An eaten value of 1 keeps it from the application, 0 lets it
  // through.
  virtual HResult KIV_COM_CALL OnKeyDown(ComUnknown* context, WParam key, LParam data,
                                         Bool* eaten) = 0;
  virtual HResult KIV_COM_CALL OnKeyUp(ComUnknown* context, WParam key, LParam data,
                                       Bool* eaten) = 0;
  // The key is named by the Guid it was registered under, not by a virtual key code.
  virtual HResult KIV_COM_CALL OnPreservedKey(ComUnknown* context, const Guid* key,
                                              Bool* eaten) = 0;

 protected:
  ~ComKeyEventSink() = default;
};

class ComCompositionSink : public ComUnknown {
 public:
  // Reports a composition ended by something other than the service; the cookie allows edits
  // during this call only.
  virtual HResult KIV_COM_CALL OnCompositionTerminated(EditCookie cookie,
                                                       ComUnknown* composition) = 0;

 protected:
  ~ComCompositionSink() = default;
};

class ComThreadMgrEventSink : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL OnInitDocumentMgr(ComUnknown* document_mgr) = 0;
  virtual HResult KIV_COM_CALL OnUninitDocumentMgr(ComUnknown* document_mgr) = 0;
  // Either pointer may be null, when no document has or had the focus. ComKeyEventSink has an
  // OnSetFocus too, with other parameters, so a class with both sinks must override each.
  virtual HResult KIV_COM_CALL OnSetFocus(ComUnknown* focus, ComUnknown* previous) = 0;
  virtual HResult KIV_COM_CALL OnPushContext(ComUnknown* context) = 0;
  virtual HResult KIV_COM_CALL OnPopContext(ComUnknown* context) = 0;

 protected:
  ~ComThreadMgrEventSink() = default;
};

class ComEditSession : public ComUnknown {
 public:
  // The cookie is the right to read or edit the document and ends when this call returns, so it
  // must not be stored.
  virtual HResult KIV_COM_CALL DoEditSession(EditCookie cookie) = 0;

 protected:
  ~ComEditSession() = default;
};

class ComWeakReference : public ComUnknown {
 public:
  // Once the object is gone this still succeeds, with null in out, so callers must check the
  // pointer as well as the result.
  virtual HResult KIV_COM_CALL Resolve(const Guid* iid, ComInspectable** out) = 0;

 protected:
  ~ComWeakReference() = default;
};

class ComWeakReferenceSource : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL GetWeakReference(ComWeakReference** out) = 0;

 protected:
  ~ComWeakReferenceSource() = default;
};

// IMarshal; streams are opaque here.
class ComMarshal : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL GetUnmarshalClass(const Guid* iid, void* object, uint32_t context,
                                                 void* context_data, uint32_t flags,
                                                 Guid* clsid) = 0;
  virtual HResult KIV_COM_CALL GetMarshalSizeMax(const Guid* iid, void* object, uint32_t context,
                                                 void* context_data, uint32_t flags,
                                                 uint32_t* size) = 0;
  virtual HResult KIV_COM_CALL MarshalInterface(ComUnknown* stream, const Guid* iid, void* object,
                                                uint32_t context, void* context_data,
                                                uint32_t flags) = 0;
  virtual HResult KIV_COM_CALL UnmarshalInterface(ComUnknown* stream, const Guid* iid,
                                                  void** out) = 0;
  // Gives up marshaled data that will not be unmarshaled, so that the references it holds are let
  // go.
  virtual HResult KIV_COM_CALL ReleaseMarshalData(ComUnknown* stream) = 0;
  virtual HResult KIV_COM_CALL DisconnectObject(uint32_t reserved) = 0;

 protected:
  ~ComMarshal() = default;
};

// Ids are matched by value: a wrong digit in one of these still builds, and shows only as a
// refused QueryInterface.
inline constexpr Guid kIidClassFactory = {0x00000001, 0x0000, 0x0000,
                                          {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidWeakReference = {0x00000037, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidWeakReferenceSource = {
    0x00000038, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidTextInputProcessor = {0xAA80E7F7, 0x2021, 0x11D2,
                                                {0x93, 0xE0, 0x00, 0x60, 0xB0, 0x67, 0xB8, 0x6E}};
inline constexpr Guid kIidTextInputProcessorEx = {
    0x6E4E2102, 0xF9CD, 0x433D, {0xB4, 0x96, 0x30, 0x3C, 0xE0, 0x3A, 0x65, 0x07}};
inline constexpr Guid kIidKeyEventSink = {0xAA80E7F5, 0x2021, 0x11D2,
                                          {0x93, 0xE0, 0x00, 0x60, 0xB0, 0x67, 0xB8, 0x6E}};
inline constexpr Guid kIidCompositionSink = {0xA781718C, 0x579A, 0x4B15,
                                             {0xA2, 0x80, 0x32, 0xB8, 0x57, 0x7A, 0xCC, 0x5E}};
inline constexpr Guid kIidThreadMgrEventSink = {
    0xAA80E80E, 0x2021, 0x11D2, {0x93, 0xE0, 0x00, 0x60, 0xB0, 0x67, 0xB8, 0x6E}};
inline constexpr Guid kIidEditSession = {0xAA80E803, 0x2021, 0x11D2,
                                         {0x93, 0xE0, 0x00, 0x60, 0xB0, 0x67, 0xB8, 0x6E}};

// Edit-session flags and results of the framework.
inline constexpr uint32_t kEditSync = 0x1;       // TF_ES_SYNC
inline constexpr uint32_t kEditRead = 0x2;       // TF_ES_READ
// Contains the read bit: 0x6 & 0x2 is 0x2, so a test for reading also accepts read-write, while a
// test for writing must look at 0x4. With kEditSync the request is 0x1 | 0x6 = 0x7.
inline constexpr uint32_t kEditReadWrite = 0x6;  // TF_ES_READWRITE
inline constexpr uint32_t kEditAsync = 0x8;      // TF_ES_ASYNC
// A success code that is not zero: the session was queued and has yet to run. A check for failure
// alone takes it for done.
inline constexpr HResult kTfSAsync = 0x00040300;                               // TF_S_ASYNC
// The top bit marks a failure. The unsigned literal is too large for a signed 32-bit value, hence
// the cast.
inline constexpr HResult kTfESynchronous = static_cast<HResult>(0x80040208);   // TF_E_SYNCHRONOUS
inline constexpr HResult kTfENoLock = static_cast<HResult>(0x80040201);        // TF_E_NOLOCK

}  // namespace kiv::tsf
