# The i386 Windows build (Debian g++-mingw-w64-i686-posix), for 32-bit host
# applications. It is linked, never run: without i386 multiarch this machine
# has no 32-bit wine.
set(KIV_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
