# Runs a command and writes its standard output to a file, failing when the
# command fails or says anything on standard error. Used for the build steps
# whose tools write to standard output (gzip -c, mandoc):
#   cmake -P run_to_file.cmake -- FILE COMMAND [ARG ...]
set(command)
set(seen_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(seen_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_dashes ON)
  endif()
endforeach()
list(LENGTH command length)
if(length LESS 2)
  message(FATAL_ERROR "usage: cmake -P run_to_file.cmake -- FILE COMMAND [ARG ...]")
endif()
list(POP_FRONT command OUTPUT)

execute_process(COMMAND ${command}
                OUTPUT_FILE "${OUTPUT}.tmp"
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "${command} (status ${status}):\n${errors}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
