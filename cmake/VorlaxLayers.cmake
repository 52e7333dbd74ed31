# The walls between the layers. Each target compiles against an include root
# of its own that holds links to the source folders it may include and to no
# other, so an include that crosses a wall fails to compile. Sources include
# every project header by its path from the root ("platform/host.h").

set(VORLAX_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# vorlax_include_roots(TARGET NAME PATH...) makes include-roots/NAME with a
# link for each PATH of the source tree, a folder ("platform", "hosts/qt") or
# a single file ("platform/host.h"), and gives it to TARGET as its only
# project include directory.
function(vorlax_include_roots target name)
  set(root ${VORLAX_INCLUDE_ROOTS}/${name})
  foreach(folder ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "vorlax_include_roots: no file or folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # A link made through another root's link would land in the source tree.
    file(REAL_PATH ${parent} real_parent)
    file(REAL_PATH ${root} real_root)
    string(FIND "${real_parent}/" "${real_root}/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "vorlax_include_roots: ${name}/${folder} would lie outside its root")
    endif()
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
  add_dependencies(${target} vorlax_includes_from_root)
endfunction()

# Who may include whom.
set(VORLAX_LAYER_SEES platform resources)
set(VORLAX_GAME_SEES ${VORLAX_LAYER_SEES} game)
set(VORLAX_APP_SEES ${VORLAX_GAME_SEES} app)
# A host sees, of the layer, platform/host.h alone: what it provides and what
# it may call back. Besides that the resources, what the hosts share by duty
# (hosts/common) and its own folder. (The root has a name of its own: an older
# root linked the whole platform folder where this one has a real folder
# holding one link.)
set(VORLAX_HOST_SEES platform/host.h resources hosts/common)
function(vorlax_host_roots target host)
  vorlax_include_roots(${target} ${host}-host ${VORLAX_HOST_SEES} hosts/${host})
endfunction()

# Includes are written from the root. A quoted include that climbs with ".."
# is found beside the including file, past every include root, so it is
# refused before anything compiles: at configure time, and again by a step
# every layer's target waits for, which reruns whenever a source changes.
set(VORLAX_SOURCE_FOLDERS app game platform hosts sim resources tests tools)
set(source_patterns "")
foreach(folder ${VORLAX_SOURCE_FOLDERS})
  foreach(suffix c cpp h)
    list(APPEND source_patterns ${CMAKE_SOURCE_DIR}/${folder}/*.${suffix})
  endforeach()
endforeach()
file(GLOB_RECURSE VORLAX_PROJECT_SOURCES CONFIGURE_DEPENDS ${source_patterns})
set(VORLAX_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${VORLAX_CHECK_INCLUDES}
                RESULT_VARIABLE includes_checked)
if(NOT includes_checked EQUAL 0)
  message(FATAL_ERROR "includes must be written from the root (see above)")
endif()
set(includes_stamp ${CMAKE_BINARY_DIR}/includes-from-root.stamp)
add_custom_command(OUTPUT ${includes_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${VORLAX_CHECK_INCLUDES}
  COMMAND ${CMAKE_COMMAND} -E touch ${includes_stamp}
  DEPENDS ${VORLAX_PROJECT_SOURCES} ${VORLAX_CHECK_INCLUDES}
  COMMENT "Checking that includes are written from the root" VERBATIM)
add_custom_target(vorlax_includes_from_root DEPENDS ${includes_stamp})

# The walls at link time (check_link_walls.cmake): vorlax_link_walls(NAME
# [LAYER targets] [GAME targets] [SHELL targets] [RESOURCES targets]
# [HOSTS targets]) writes the file that names each part's objects, by target,
# to link-walls/NAME.cmake and sets VORLAX_LINK_WALLS_COMMAND to the command
# that checks it. Unnamed parts are the project's own libraries; every host
# target is a part of its own.
function(vorlax_link_walls name)
  cmake_parse_arguments(PARSE_ARGV 1 walls "" "" "LAYER;GAME;SHELL;RESOURCES;HOSTS")
  if(NOT walls_LAYER)
    set(walls_LAYER vorlax_layer)
  endif()
  if(NOT walls_GAME)
    set(walls_GAME vorlax_game)
  endif()
  if(NOT walls_SHELL)
    set(walls_SHELL vorlax_app)
  endif()
  if(NOT walls_RESOURCES)
    set(walls_RESOURCES vorlax_resources)
    if(TARGET vorlax_embedded)
      list(APPEND walls_RESOURCES vorlax_embedded)
    endif()
  endif()
  find_program(VORLAX_CXXFILT c++filt NO_CMAKE_FIND_ROOT_PATH)
  # i686 Windows puts an underscore before every C and C++ symbol.
  set(prefix "")
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(prefix "_")
  endif()
  set(content "set(WALL_NM \"${CMAKE_NM}\")\nset(WALL_CXXFILT \"${VORLAX_CXXFILT}\")\n")
  string(APPEND content "set(WALL_PREFIX \"${prefix}\")\nset(WALL_BINARY_DIR \"${CMAKE_BINARY_DIR}\")\n")
  string(APPEND content "set(WALL_HOST_HEADER \"${CMAKE_SOURCE_DIR}/platform/host.h\")\n")
  string(APPEND content "set(WALL_APP_HEADER \"${CMAKE_SOURCE_DIR}/platform/application.h\")\n")
  set(parts layer game shell resources)
  foreach(part ${parts})
    string(TOUPPER ${part} key)
    set(objects "")
    foreach(target ${walls_${key}})
      list(APPEND objects "$<TARGET_OBJECTS:${target}>")
    endforeach()
    string(APPEND content "set(WALL_OBJECTS_${part} \"${objects}\")\n")
  endforeach()
  foreach(target ${walls_HOSTS})
    list(APPEND parts ${target})
    string(APPEND content "set(WALL_OBJECTS_${target} \"$<TARGET_OBJECTS:${target}>\")\n")
  endforeach()
  string(APPEND content "set(WALL_PARTS \"${parts}\")\nset(WALL_HOST_PARTS \"${walls_HOSTS}\")\n")
  set(file ${CMAKE_BINARY_DIR}/link-walls/${name}.cmake)
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
  set(VORLAX_LINK_WALLS_COMMAND ${CMAKE_COMMAND} -DWALLS=${file}
      -P ${VORLAX_CMAKE_DIR}/check_link_walls.cmake PARENT_SCOPE)
  set(VORLAX_LINK_WALLS_FILE ${file} PARENT_SCOPE)
endfunction()

# The same check as a build step that `program` waits for before it links:
# for the cross builds, which run no tests.
function(vorlax_link_walls_step program)
  vorlax_link_walls(link_walls ${ARGN})
  set(objects "")
  foreach(target vorlax_layer vorlax_game vorlax_app vorlax_resources ${ARGN})
    if(TARGET ${target})
      list(APPEND objects $<TARGET_OBJECTS:${target}>)
    endif()
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/link-walls/link_walls.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${VORLAX_LINK_WALLS_COMMAND}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${objects} ${VORLAX_CMAKE_DIR}/check_link_walls.cmake ${CMAKE_SOURCE_DIR}/platform/host.h
            ${CMAKE_SOURCE_DIR}/platform/application.h
    COMMENT "Checking the walls between the layers at link time" VERBATIM)
  add_custom_target(vorlax_link_walls DEPENDS ${stamp})
  add_dependencies(${program} vorlax_link_walls)
endfunction()
set(VORLAX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
