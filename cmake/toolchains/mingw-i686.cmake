# The i386 Windows build (Debian g++-mingw-w64-i686-posix), for 32-bit host
# applications. Its test programs run under Debian's wine32 through the
# emulator below.
set(KIV_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine/run.sh)
