// ITfTextInputProcessorEx, which the msctf.h of mingw-w64 10 lacks. Slot
// order and IID {6E4E2102-F9CD-433D-B496-303CE03A6507} as the Windows SDK's
// msctf.idl gives them; the IID checked against two published bindings of
// the SDK: dotnet/Silk.NET (ITfTextInputProcessorEx) and the Dart win32
// package (IID_ITfTextInputProcessorEx).
#pragma once

#include <msctf.h>

// A COM interface has no virtual destructor: its objects end with Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#ifndef __ITfTextInputProcessorEx_INTERFACE_DEFINED__
#define __ITfTextInputProcessorEx_INTERFACE_DEFINED__

MIDL_INTERFACE("6E4E2102-F9CD-433D-B496-303CE03A6507")
ITfTextInputProcessorEx : public ITfTextInputProcessor {
 public:
  virtual HRESULT STDMETHODCALLTYPE ActivateEx(ITfThreadMgr* ptim, TfClientId tid,
                                               DWORD dwFlags) = 0;
};
__CRT_UUID_DECL(ITfTextInputProcessorEx, 0x6e4e2102, 0xf9cd, 0x433d, 0xb4, 0x96, 0x30, 0x3c,
                0xe0, 0x3a, 0x65, 0x07)

#endif

#pragma GCC diagnostic pop
