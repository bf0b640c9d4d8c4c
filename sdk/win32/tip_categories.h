// Two categories of text services that the msctf.h of mingw-w64 10 lacks,
// under the SDK's names in this namespace (a later SDK declares them as
// extern constants in the global one). The GUIDs as the Windows SDK's
// msctf.h gives them, checked against two published bindings of the SDK:
// ynkdir/py-win32more (Windows.Win32.UI.TextServices) and mjblack/win32cr
// (ui/textservices.cr).
#pragma once

#include <guiddef.h>

namespace kiv::sdk {

// {49D2F9CF-1F5E-11D7-A6D3-00065B84435C}
inline constexpr GUID GUID_TFCAT_TIPCAP_UIELEMENTENABLED = {
    0x49d2f9cf, 0x1f5e, 0x11d7, {0xa6, 0xd3, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
// {13A016DF-560B-46CD-947A-4C3AF1E0E35D}
inline constexpr GUID GUID_TFCAT_TIPCAP_IMMERSIVESUPPORT = {
    0x13a016df, 0x560b, 0x46cd, {0x94, 0x7a, 0x4c, 0x3a, 0xf1, 0xe0, 0xe3, 0x5d}};

}  // namespace kiv::sdk
