# Fails when a C or C++ file of the tree is not as .clang-format writes it.
# (An include that climbs with ".." is refused before the build:
# cmake/check_includes.cmake.)
# CLANG_FORMAT: the program; SOURCE_DIR: the tree.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
  ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h
  ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h
  ${SOURCE_DIR}/hosts/*.cpp ${SOURCE_DIR}/hosts/*.h
  ${SOURCE_DIR}/sim/*.cpp ${SOURCE_DIR}/sim/*.h
  ${SOURCE_DIR}/resources/*.cpp ${SOURCE_DIR}/resources/*.h
  ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.c
  ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "not in the house style (run: clang-format -i FILE...): see above")
endif()
list(LENGTH sources count)
message(STATUS "${count} files in the house style")
