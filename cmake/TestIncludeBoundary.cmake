# Test of CheckIncludeBoundary.cmake on a small tree written into WORK_DIR: a module
# file outside src/net that reaches cpprestsdk through a header of the request layer,
# and a program file that includes pplx directly, must both be named and fail the
# check; without them the same tree passes.
#
#   cmake -DWORK_DIR=<scratch> -DCHECK=<CheckIncludeBoundary.cmake> -P TestIncludeBoundary.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/src/net/HttpThing.h" "#pragma once\n#include <cpprest/http_client.h>\n")
file(WRITE "${WORK_DIR}/src/net/HttpThing.cpp" "#include \"HttpThing.h\"\n")
file(WRITE "${WORK_DIR}/src/net/NetRequest.h" "#pragma once\n#include <string>\n")
file(WRITE "${WORK_DIR}/src/net/Wrapper.h" "#pragma once\n#include \"net/HttpThing.h\"\n")
file(WRITE "${WORK_DIR}/src/frame/Fine.cpp" "#include \"net/NetRequest.h\"\n#include <json/json.h>\n")

function(run_check)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(text "${out}${err}" PARENT_SCOPE)
endfunction()

run_check()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a tree that keeps cpprestsdk in src/net was refused:\n${text}")
endif()

file(WRITE "${WORK_DIR}/src/frame/Leaks.cpp" "#include \"net/NetRequest.h\"\n#include \"net/Wrapper.h\"\n")
file(WRITE "${WORK_DIR}/app/cmd_leaks.cpp" "  #  include <pplx/pplxtasks.h>\n")
run_check()
if(rc EQUAL 0)
  message(FATAL_ERROR "cpprestsdk included outside src/net was not refused")
endif()
foreach(expected "src/frame/Leaks.cpp includes src/net/Wrapper.h" "app/cmd_leaks.cpp includes <pplx/pplxtasks.h>")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the refusal does not say \"${expected}\":\n${text}")
  endif()
endforeach()
string(FIND "${text}" "Fine.cpp" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a file that includes only the layer's own header was named:\n${text}")
endif()
message(STATUS "include boundary: refused ${text}")
