# Fails when a source of the tree includes a file by a path with "..": such
# an include is found beside the including file and climbs over the include
# roots that keep the layers apart (cmake/VorlaxLayers.cmake), so it would
# compile. Run before the build; SOURCE_DIR: the tree.
set(patterns "")
foreach(folder app game platform hosts sim resources tests tools)
  foreach(suffix c cpp h)
    list(APPEND patterns ${SOURCE_DIR}/${folder}/*.${suffix})
  endforeach()
endforeach()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${patterns})
set(climbing "")
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} lines
       REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND climbing "  ${source}: ${line}")
  endforeach()
endforeach()
if(climbing)
  list(JOIN climbing "\n" climbing)
  message(FATAL_ERROR
          "includes that climb with \"..\" (write them from the root: \"platform/host.h\"):\n"
          "${climbing}")
endif()
