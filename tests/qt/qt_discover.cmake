# Run after each build of the Qt host's tests: lists every test function of
# each group and writes one ctest entry per function, so that the functions
# run side by side, each in a process of its own (its own settings
# directory, its own program runs).
#   cmake -DEXECUTABLE=... -DOUTPUT=... -DTIMEOUT=... -P qt_discover.cmake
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
  set(${result} "${listing}" PARENT_SCOPE)
endfunction()

list_of(--groups listing)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" groups "${listing}")
set(entries "")
foreach(group IN LISTS groups)
  list_of("${group};-functions" listing)
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
  set(found 0)
  foreach(function IN LISTS functions)
    string(REPLACE "()" "" function "${function}")
    # QTest runs these around the functions asked for.
    if(function MATCHES "^(initTestCase|cleanupTestCase|init|cleanup)$")
      continue()
    endif()
    math(EXPR found "${found} + 1")
    set(name "${group}.${function}")
    string(APPEND entries
      "add_test([=[${name}]=] [=[${EXECUTABLE}]=] ${group} ${function})\n"
      "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen "
      "LABELS qt TIMEOUT ${TIMEOUT} SKIP_REGULAR_EXPRESSION [=[SKIP   : Qt[A-Za-z]+::]=])\n")
  endforeach()
  if(found EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} ${group} lists no test function:\n${listing}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${entries}")
