# The committed bitmaps and icon must be exactly what the art makes.
if(TARGET make_bitmaps)
  add_test(NAME bitmaps_match_art
    COMMAND ${CMAKE_COMMAND}
      -DMAKE_BITMAPS=$<TARGET_FILE:make_bitmaps>
      -DART_DIR=${CMAKE_SOURCE_DIR}/resources/art
      -DBITMAP_DIR=${CMAKE_SOURCE_DIR}/resources/bitmaps
      -DICON_FILE=${CMAKE_SOURCE_DIR}/resources/vorlax.ico
      -DWORK_DIR=${CMAKE_BINARY_DIR}/bitmaps_match_art
      -P ${CMAKE_CURRENT_LIST_DIR}/compare_bitmaps.cmake)
  set_tests_properties(bitmaps_match_art PROPERTIES LABELS "tools")
endif()
