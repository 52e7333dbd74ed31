# The include check (CHECK) on a tree made in WORK_DIR: a game file that
# reaches the shell with "../app/app.h" must be refused with its line, and
# the same tree without it must pass.
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/app/app.h "#pragma once\n")
file(WRITE ${WORK_DIR}/game/planted.cpp "#include \"game/game.h\"\n  #  include \"../app/app.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "game/planted.cpp: #  include \"../app/app.h\"")
  message(FATAL_ERROR "the climbing include was not refused as it should be:\n${errors}")
endif()
file(WRITE ${WORK_DIR}/game/planted.cpp "#include \"game/game.h\"\n#include \"app/app.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "includes from the root were refused:\n${errors}")
endif()
