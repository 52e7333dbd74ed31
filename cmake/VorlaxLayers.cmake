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
endfunction()

# Who may include whom.
set(VORLAX_LAYER_SEES platform resources)
set(VORLAX_GAME_SEES ${VORLAX_LAYER_SEES} game)
set(VORLAX_APP_SEES ${VORLAX_GAME_SEES} app)
# A host sees, of the layer, platform/host.h alone: what it provides and what
# it may call back. Besides that the resources, what hosts share (hosts/common)
# and its own folder. (The root has a name of its own: an older root linked the
# whole platform folder where this one has a real folder holding one link.)
set(VORLAX_HOST_SEES platform/host.h resources hosts/common)
function(vorlax_host_roots target host)
  vorlax_include_roots(${target} ${host}-host ${VORLAX_HOST_SEES} hosts/${host})
endfunction()
