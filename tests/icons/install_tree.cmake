# Installs BUILD_DIR into PREFIX (emptied first) and checks the tree a desktop
# needs: the program, its .desktop file (valid, its Exec= the installed
# program's name, its Icon= a name the theme has) and the icon in the hicolor
# theme in every one of SIZES.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result})")
endif()

set(missing "")
set(desktop ${PREFIX}/share/applications/vorlax.desktop)
foreach(file bin/vorlax share/applications/vorlax.desktop)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop}
  OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR complaints)
  message(FATAL_ERROR "desktop-file-validate: ${complaints}")
endif()

file(STRINGS ${desktop} exec REGEX "^Exec=")
file(STRINGS ${desktop} icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
execute_process(COMMAND test -f ${PREFIX}/bin/${exec} -a -x ${PREFIX}/bin/${exec}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Exec=${exec} is not a program in ${PREFIX}/bin")
endif()
foreach(side ${SIZES})
  set(file share/icons/hicolor/${side}x${side}/apps/${icon}.png)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Icon=${icon} is missing from the theme: ${missing}")
endif()
message(STATUS "installed: bin/${exec}, its .desktop file, icon ${icon} in ${SIZES}")
