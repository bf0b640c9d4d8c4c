# cmake -DLIBRARY=<shipped library> -DNM=<nm> -DARCHIVES=<a,b> -P check_shipped_code.cmake
#
# Fails when the shipped library LIBRARY holds code that only a host or a
# test may: any symbol of the namespaces kiv::tsf::sim and
# kiv::tsf::testing, or any function or object that one of ARCHIVES
# defines, whatever its namespace (the static libraries of the simulator
# and the fakes, and for kiv_tsf.dll the Linux platform's too, separated by
# commas). Both are read from the symbol tables with NM, local symbols
# included, ELF and PE alike; a library without a symbol table fails too,
# since nothing could be checked.
foreach(variable LIBRARY NM ARCHIVES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "usage: cmake -DLIBRARY=<library> -DNM=<nm> -DARCHIVES=<a,b> "
                        "-P check_shipped_code.cmake")
  endif()
endforeach()

# The "TYPE NAME" pairs of FILE's defined symbols in its table's order, with
# names as the linker sees them (or demangled with DEMANGLE).
function(symbol_lines out file)
  cmake_parse_arguments(ARG "DEMANGLE" "" "" ${ARGN})
  set(demangle)
  if(ARG_DEMANGLE)
    set(demangle -C)
  endif()
  execute_process(COMMAND "${NM}" -p --defined-only ${demangle} "${file}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${file}: ${errors}")
  endif()
  # "ADDRESS TYPE NAME" lines; an archive also lists its members as "FILE:".
  string(REGEX MATCHALL "\n[0-9a-fA-F]* [A-Za-z] [^\n]+" lines "\n${listing}")
  list(TRANSFORM lines REPLACE "^\n[0-9a-fA-F]* " "")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The names an archive defines once for the whole program: global code and
# data, not the inline functions, templates, vtables and type descriptions
# that every user of a header defines again. ELF marks those weak; PE puts
# each in a section of its own, ".text$NAME", and lists the section too,
# named without the leading underscore that i386 symbols carry.
function(defined_once out archive)
  symbol_lines(lines "${archive}")
  set(global ${lines})
  list(FILTER global INCLUDE REGEX "^[TDBR] [^.]")
  list(TRANSFORM global REPLACE "^. " "")
  set(shared ${lines})
  list(FILTER shared INCLUDE REGEX "^. \\.[a-z]+\\$")
  list(TRANSFORM shared REPLACE "^. \\.[a-z]+\\$" "")
  if(global AND shared)
    set(shared_i386 ${shared})
    list(TRANSFORM shared_i386 PREPEND "_")
    list(REMOVE_ITEM global ${shared} ${shared_i386})
  endif()
  set(${out} "${global}" PARENT_SCOPE)
endfunction()

symbol_lines(shipped_lines "${LIBRARY}")
if(NOT shipped_lines)
  message(FATAL_ERROR "${LIBRARY} has no symbol table: nothing to check")
endif()
set(shipped ${shipped_lines})
list(TRANSFORM shipped REPLACE "^. " "")

# What the archives define once: any of it in the library was linked in
# from them (their names less those the library lacks).
string(REPLACE "," ";" ARCHIVES "${ARCHIVES}")
set(foreign)
foreach(archive IN LISTS ARCHIVES)
  defined_once(names "${archive}")
  list(APPEND foreign ${names})
endforeach()
if(foreign)
  set(absent ${foreign})
  list(REMOVE_ITEM absent ${shipped})
  if(absent)
    list(REMOVE_ITEM foreign ${absent})
  endif()
endif()

# The two namespaces, as the Itanium mangling spells them (PE's section
# symbols repeat the names they hold).
set(in_namespaces ${shipped})
list(FILTER in_namespaces INCLUDE REGEX "^[^.].*3kiv3tsf(3sim|7testing)")
list(APPEND foreign ${in_namespaces})

if(foreign)
  list(REMOVE_DUPLICATES foreign)
  symbol_lines(readable "${LIBRARY}" DEMANGLE)
  list(TRANSFORM readable REPLACE "^. " "")
  set(found)
  foreach(name IN LISTS foreign)
    list(FIND shipped "${name}" index)
    list(GET readable ${index} text)
    list(APPEND found "${text}")
  endforeach()
  list(SORT found)
  list(JOIN found "\n  " listing)
  message(FATAL_ERROR "${LIBRARY} carries code that no shipped library may:\n  ${listing}")
endif()
list(LENGTH shipped count)
string(REPLACE ";" ", " archives "${ARCHIVES}")
message(STATUS "${LIBRARY}: none of its ${count} symbols comes from ${archives}")
