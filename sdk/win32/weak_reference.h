// IWeakReference and IWeakReferenceSource, which mingw-w64 10 lacks (the
// SDK's weakreference.h). Slot order and IIDs
// {00000037-0000-0000-C000-000000000046} and
// {00000038-0000-0000-C000-000000000046} as the Windows SDK gives them,
// checked against two published bindings of the SDK: ynkdir/py-win32more
// (Windows.Win32.System.WinRT) and microsoft/CsWinRT (WinRT.Interop).
#pragma once

#include <inspectable.h>
#include <unknwn.h>

// A COM interface has no virtual destructor: its objects end with Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#ifndef __IWeakReference_INTERFACE_DEFINED__
#define __IWeakReference_INTERFACE_DEFINED__

MIDL_INTERFACE("00000037-0000-0000-C000-000000000046")
IWeakReference : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Resolve(REFIID riid, IInspectable** objectReference) = 0;
};
__CRT_UUID_DECL(IWeakReference, 0x00000037, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x46)

#endif

#ifndef __IWeakReferenceSource_INTERFACE_DEFINED__
#define __IWeakReferenceSource_INTERFACE_DEFINED__

MIDL_INTERFACE("00000038-0000-0000-C000-000000000046")
IWeakReferenceSource : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetWeakReference(IWeakReference** weakReference) = 0;
};
__CRT_UUID_DECL(IWeakReferenceSource, 0x00000038, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00, 0x46)

#endif

#pragma GCC diagnostic pop
