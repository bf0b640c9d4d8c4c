# Compares the dynamic symbols that LIBRARY defines with the functions that
# HEADER declares: the two lists must be equal, 89 names each.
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
list(SORT exported)

file(READ "${HEADER}" header)
string(REGEX MATCHALL "kiv_[a-z0-9_]+\\(" calls "${header}")
set(declared)
foreach(call IN LISTS calls)
  string(REPLACE "(" "" name "${call}")
  list(APPEND declared "${name}")
endforeach()
list(REMOVE_DUPLICATES declared)
list(SORT declared)

set(extra ${exported})
list(REMOVE_ITEM extra ${declared})
set(missing ${declared})
if(exported)
  list(REMOVE_ITEM missing ${exported})
endif()
list(LENGTH declared count)
if(extra OR missing OR NOT count EQUAL 89)
  message(FATAL_ERROR "exports differ from kiv.h (${count} declared)\n"
                      "  exported but not declared: ${extra}\n"
                      "  declared but not exported: ${missing}")
endif()
message(STATUS "${LIBRARY}: exactly the ${count} kiv_ functions")
