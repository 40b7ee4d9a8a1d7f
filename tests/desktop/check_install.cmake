# cmake -DBUILD_DIR=B -DPREFIX=P -P check_install.cmake
# Installs the build into a fresh prefix and checks what a desktop needs:
# each edition in a folder of its own that runs from its launcher and keeps
# its settings beside its program file, the menu entries and the icons.
function(fail)
  message(FATAL_ERROR ${ARGN})
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()

set(script "${PREFIX}/exit.script")
file(WRITE "${script}" "menu &File E&xit\n")

foreach(pair "corvale;Corvale Remote Support" "spindar;Spindar Remote Support")
  list(GET pair 0 edition)
  list(GET pair 1 title)
  set(home "${PREFIX}/lib/tarvexremote/${edition}")
  foreach(file "${home}/txrem" "${home}/viewer.exe" "${home}/txr.hlp"
               "${PREFIX}/lib/tarvexremote/lib/libNWNETAPI.so" "${PREFIX}/bin/${edition}-remote")
    if(NOT EXISTS "${file}")
      fail("${file} is not installed")
    endif()
  endforeach()

  # The launcher starts the installed program, which writes txr.ini beside itself.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env W16_DISPLAY=headless "W16_SCRIPT=${script}"
                          "W16_SESSION=${PREFIX}/session" "${PREFIX}/bin/${edition}-remote"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  if(NOT rc EQUAL 0)
    fail("${edition}-remote ended with ${rc}:\n${out}")
  endif()
  if(NOT EXISTS "${home}/txr.ini")
    fail("the ${edition} edition kept no settings file beside its program file")
  endif()

  set(entry "${PREFIX}/share/applications/${edition}-remote.desktop")
  if(NOT EXISTS "${entry}")
    fail("${entry} is not installed")
  endif()
  file(STRINGS "${entry}" lines)
  foreach(wanted "Name=${title}" "Exec=${PREFIX}/bin/${edition}-remote" "Icon=${edition}-remote")
    list(FIND lines "${wanted}" at)
    if(at LESS 0)
      fail("${entry} has no line ${wanted}")
    endif()
  endforeach()

  # A 32 x 32 PNG: the signature, then the IHDR chunk's width and height.
  set(icon "${PREFIX}/share/icons/hicolor/32x32/apps/${edition}-remote.png")
  if(NOT EXISTS "${icon}")
    fail("${icon} is not installed")
  endif()
  file(READ "${icon}" head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d494844520000002000000020$")
    fail("${icon} is not a 32 x 32 PNG (starts ${head})")
  endif()
endforeach()
