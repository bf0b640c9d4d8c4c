# cmake -DROOT=<folder> [-DSKIP=<folder>] -P check_windows_headers.cmake
#
# Fails when a source file outside a win32/ folder includes a Windows
# header: only the Windows adapters (win32/ folders and sdk/win32/) may, so
# that everything else builds and is tested on Linux. Build folders (build*
# and SKIP, the build folder of the test whatever its name, where the
# fixture of the check's own test lies), node_modules and .git are not
# looked at.
# Symlinked folders are not followed (a wine prefix's dosdevices/z: is the
# whole file system).
cmake_policy(SET CMP0009 NEW)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> -P check_windows_headers.cmake")
endif()

# Headers of the Windows SDK and of its COM, drawing and media parts, by
# file name (matched without regard to case).
set(windows_header
    "(windows|windowsx|win[a-z0-9]*|ws2tcpip|ws2def|mswsock|iphlpapi|shlobj|shlwapi|shellapi|shobjidl[a-z_]*|shtypes|knownfolders|objbase|objidl[a-z]*|ole2|oleauto|olectl|unknwn|combaseapi|comdef|comip|commctrl|commdlg|msctf|ctffunc|ctfutb|inputscope|d2d1[a-z0-9_]*|dwrite[a-z0-9_]*|d3d[a-z0-9_]*|dxgi[a-z0-9_]*|wincodec|dwmapi|uxtheme|imm|tlhelp32|psapi|processthreadsapi|synchapi|handleapi|fileapi|sddl|aclapi|userenv|propkey|propvarutil|mmsystem|mfapi|mfidl|mfreadwrite|audioclient|mmdeviceapi|sapi|atlbase|atlcom|versionhelpers|dbghelp|shcore|sspi|ntstatus|lmcons|wrl/[a-z_/]*|wrl)\\.h")

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${ROOT}/*.h" "${ROOT}/*.hpp" "${ROOT}/*.c" "${ROOT}/*.cc" "${ROOT}/*.cpp")
set(found "")
foreach(path IN LISTS sources)
  if(DEFINED SKIP AND NOT SKIP STREQUAL "")
    string(FIND "${path}" "${SKIP}/" in_skip)
    if(in_skip EQUAL 0)
      continue()
    endif()
  endif()
  file(RELATIVE_PATH rel "${ROOT}" "${path}")
  if(rel MATCHES "(^|/)(build[^/]*|node_modules|\\.git)/" OR rel MATCHES "(^|/)win32/")
    continue()
  endif()
  file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    string(TOLOWER "${header}" lower)
    if(lower MATCHES "^${windows_header}$")
      string(APPEND found "  ${rel}: ${header}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Windows headers outside a win32/ folder:\n${found}")
endif()
