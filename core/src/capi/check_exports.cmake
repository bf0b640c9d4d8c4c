# Compares the symbols that LIBRARY exports with the functions that HEADER
# declares (89 names) and the names in EXTRA, separated by commas (the COM
# entry points): the lists must be equal. With WINDOWS set, LIBRARY is a DLL
# read with OBJDUMP, and every DLL it imports must be one of Windows' own.
if(WINDOWS)
  execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(exported)
  set(imported)
  set(in_names FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_names TRUE)
    elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] ([A-Za-z0-9_@]+)$")
      list(APPEND exported "${CMAKE_MATCH_1}")
    elseif(in_names)
      set(in_names FALSE)
    endif()
    if(line MATCHES "DLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
      list(APPEND imported "${dll}")
    endif()
  endforeach()
  # Windows' own libraries; anything else (libstdc++-6.dll,
  # libwinpthread-1.dll, libgcc_s_*.dll) would be missing from a host
  # application's folder.
  set(system_dlls advapi32.dll bcrypt.dll comctl32.dll crypt32.dll d2d1.dll d3d11.dll dwmapi.dll
      dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msimg32.dll msvcrt.dll ntdll.dll
      ole32.dll oleaut32.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll
      uxtheme.dll version.dll windowscodecs.dll winhttp.dll ws2_32.dll combase.dll
      api-ms-win-core-winrt-l1-1-0.dll api-ms-win-core-winrt-string-l1-1-0.dll)
  set(foreign ${imported})
  if(foreign)
    list(REMOVE_ITEM foreign ${system_dlls})
  endif()
  if(foreign)
    message(FATAL_ERROR "${LIBRARY} imports DLLs that are not Windows' own: ${foreign}")
  endif()
else()
  execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(exported)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "[^ ]+$" name "${line}")
    list(APPEND exported "${name}")
  endforeach()
endif()
list(SORT exported)

file(READ "${HEADER}" header)
string(REGEX MATCHALL "kiv_[a-z0-9_]+\\(" calls "${header}")
set(declared)
foreach(call IN LISTS calls)
  string(REPLACE "(" "" name "${call}")
  list(APPEND declared "${name}")
endforeach()
list(REMOVE_DUPLICATES declared)
list(LENGTH declared count)
string(REPLACE "," ";" EXTRA "${EXTRA}")
list(APPEND declared ${EXTRA})
list(SORT declared)

set(extra ${exported})
list(REMOVE_ITEM extra ${declared})
set(missing ${declared})
if(exported)
  list(REMOVE_ITEM missing ${exported})
endif()
if(extra OR missing OR NOT count EQUAL 89)
  message(FATAL_ERROR "exports differ from kiv.h (${count} declared)\n"
                      "  exported but not declared: ${extra}\n"
                      "  declared but not exported: ${missing}")
endif()
message(STATUS "${LIBRARY}: exactly the ${count} kiv_ functions and ${EXTRA}")
