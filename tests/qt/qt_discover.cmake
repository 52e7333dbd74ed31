# Run after each build of the Qt host's tests: lists every test function of
# each group, and every data row of those with rows, and writes one ctest
# entry for each, so that they run side by side, each in a process of its own
# (its own settings directory, its own runs of the program).
# The groups named in SLOW (those that talk to a real score server) are
# labelled slow: the full lane runs them, the quick one leaves them out.
#   cmake -DEXECUTABLE=... -DOUTPUT=... -DTIMEOUT=... [-DSLOW=G1,G2] -P qt_discover.cmake
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)

function(list_of what result) # what: the program's arguments
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${EXECUTABLE}" ${what}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} ${what} failed (${status}):\n${listing}${errors}")
  endif()
  if(listing MATCHES "[][;]")
    message(FATAL_ERROR "${EXECUTABLE} ${what}: a name with [, ] or ; would not survive:\n${listing}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

list_of(--groups groups)
string(REPLACE "," ";" slow_groups "${SLOW}")
set(entries "")
foreach(group IN LISTS groups)
  if(group STREQUAL "")
    continue()
  endif()
  # "GROUP FUNCTION" or "GROUP FUNCTION TAG WITH SPACES", one a line.
  list_of("${group};-datatags" rows)
  set(found 0)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^${group} ([A-Za-z_][A-Za-z0-9_]*)( (.+))?$")
      continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(tag "${CMAKE_MATCH_3}")
    if(tag STREQUAL "")
      set(name "${group}.${function}")
      set(selector "${function}")
    else()
      set(name "${group}.${function}(${tag})")
      set(selector "${function}:${tag}")
    endif()
    math(EXPR found "${found} + 1")
    set(labels qt)
    if(group IN_LIST slow_groups)
      set(labels "qt;slow")
    endif()
    string(APPEND entries
      "add_test([=[${name}]=] [=[${EXECUTABLE}]=] ${group} [=[${selector}]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen "
      "LABELS [=[${labels}]=] TIMEOUT ${TIMEOUT} SKIP_REGULAR_EXPRESSION [=[SKIP   : Qt[A-Za-z]+::]=])\n")
  endforeach()
  if(found EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} ${group} lists no test function")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${entries}")
