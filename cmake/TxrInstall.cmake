# cmake --install B --prefix P puts each edition in a folder of its own, where
# it keeps its settings file (txr.ini) next to its program file:
#
#   P/lib/tarvexremote/<edition>/txrem, viewer.exe, txr.hlp
#   P/lib/tarvexremote/lib/libNWNETAPI.so          (the program's $ORIGIN/../lib)
#   P/bin/<edition>-remote                          (launcher)
#   P/share/applications/<edition>-remote.desktop
#   P/share/icons/hicolor/32x32/apps/<edition>-remote.png
#
# A folder the user cannot write (a system prefix) leaves the settings unsaved,
# so a one-person installation goes under that person's home (~/.local).

set(TXR_INSTALL_ROOT lib/tarvexremote)

install(TARGETS NWNETAPI LIBRARY DESTINATION ${TXR_INSTALL_ROOT}/lib)

function(txr_install_edition edition title)
  if(NOT TARGET txrem_${edition})
    return()
  endif()
  set(dir ${TXR_INSTALL_ROOT}/${edition})
  install(TARGETS txrem_${edition} RUNTIME DESTINATION ${dir})
  install(PROGRAMS $<TARGET_FILE:viewer> DESTINATION ${dir} RENAME viewer.exe)
  if(EXISTS ${CMAKE_SOURCE_DIR}/res/txr.hlp)
    install(FILES ${CMAKE_SOURCE_DIR}/res/txr.hlp DESTINATION ${dir})
  endif()

  # The launcher finds the program relative to itself, so the installed tree
  # can be moved as a whole.
  set(EDITION ${edition})
  set(TITLE ${title})
  configure_file(${CMAKE_SOURCE_DIR}/install/launcher.in ${CMAKE_BINARY_DIR}/install/${edition}-remote @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/install/${edition}-remote DESTINATION bin)

  # The desktop entry names the launcher by its full path: that is known only
  # when installing (--prefix).
  set(template ${CMAKE_SOURCE_DIR}/install/edition.desktop.in)
  install(CODE "
    set(EDITION \"${edition}\")
    set(TITLE \"${title}\")
    set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${template}\" \"${CMAKE_BINARY_DIR}/install/${edition}-remote.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/install/${edition}-remote.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
  ")

  # The icon as PNG, from the icon resource compiled into the edition.
  if(TARGET txr_${edition})
    add_executable(txr_icon_${edition} ${CMAKE_SOURCE_DIR}/install/icon_png.cpp)
    target_include_directories(txr_icon_${edition} PRIVATE ${CMAKE_SOURCE_DIR}/win16)
    target_link_libraries(txr_icon_${edition} PRIVATE txr_${edition} PkgConfig::PNG)
    set(png ${CMAKE_BINARY_DIR}/icons/${edition}-remote.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
      COMMAND txr_icon_${edition} ${png}
      DEPENDS txr_icon_${edition}
      COMMENT "Icon of the ${title} edition as PNG"
      VERBATIM)
    add_custom_target(txr_icon_png_${edition} ALL DEPENDS ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/32x32/apps)
  endif()
endfunction()

txr_install_edition(corvale "Corvale Remote Support")
txr_install_edition(spindar "Spindar Remote Support")
