# Makes one ".prop" file from a text source: one key per line, the key name,
# its type and its value separated by tabs; a line starting with '#' is a
# comment; the value may be empty (an empty String). Run with -DTOOL=
# -DSOURCE= -DOUTPUT=.
# Keeps the empty last field of "KEY<tab>TYPE<tab>".
cmake_policy(SET CMP0007 NEW)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${TOOL} new ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make ${OUTPUT}")
endif()
file(STRINGS ${SOURCE} lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^#")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "${SOURCE}: \"${line}\" is not KEY<tab>TYPE<tab>VALUE")
  endif()
  list(GET fields 0 key)
  list(GET fields 1 type)
  list(GET fields 2 value)
  execute_process(COMMAND ${TOOL} set ${OUTPUT} "${key}" "${type}" "${value}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${SOURCE}: cannot set \"${key}\"")
  endif()
endforeach()
