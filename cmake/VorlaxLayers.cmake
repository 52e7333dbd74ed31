# The walls between the layers. Each target compiles against an include root
# of its own that holds links to the source folders it may include and to no
# other, so an include that crosses a wall fails to compile. Sources include
# every project header by its path from the root ("platform/host.h").

set(VORLAX_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# vorlax_include_roots(TARGET NAME FOLDER...) makes include-roots/NAME with a
# link for each FOLDER of the source tree ("platform", "hosts/qt") and gives it
# to TARGET as its only project include directory.
function(vorlax_include_roots target name)
  set(root ${VORLAX_INCLUDE_ROOTS}/${name})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "vorlax_include_roots: no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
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
# A host sees the layer and the resources, and its own folder.
function(vorlax_host_roots target host)
  vorlax_include_roots(${target} host-${host} ${VORLAX_LAYER_SEES} hosts/${host})
endfunction()
