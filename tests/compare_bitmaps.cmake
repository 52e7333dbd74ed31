# Runs make_bitmaps into WORK_DIR and compares its output, byte for byte, with
# the committed BITMAP_DIR and ICON_FILE. Fails on any difference, on a missing
# file and on a committed bitmap that no art makes any more.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bitmaps)
execute_process(
  COMMAND ${MAKE_BITMAPS} ${ART_DIR} ${WORK_DIR}/bitmaps ${WORK_DIR}/vorlax.ico
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_bitmaps failed (${result})")
endif()

file(GLOB made RELATIVE ${WORK_DIR}/bitmaps ${WORK_DIR}/bitmaps/*.bmp)
file(GLOB committed RELATIVE ${BITMAP_DIR} ${BITMAP_DIR}/*.bmp)
list(SORT made)
list(SORT committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "bitmaps made from the art: ${made}\ncommitted bitmaps: ${committed}")
endif()

set(differ "")
foreach(name ${made})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/bitmaps/${name} ${BITMAP_DIR}/${name}
    RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${name})
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/vorlax.ico ${ICON_FILE}
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  list(APPEND differ vorlax.ico)
endif()
if(differ)
  message(FATAL_ERROR "differ from the art (run make_bitmaps and commit): ${differ}")
endif()
list(LENGTH made count)
message(STATUS "${count} bitmaps and the icon match the art")
