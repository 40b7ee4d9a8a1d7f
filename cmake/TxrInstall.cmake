# cmake --install B --prefix P puts each edition in a folder of its own, where
# it keeps its settings file (txr.ini) next to its program file:
#
#   P/LIBDIR/tarvexremote/<edition>/txrem, viewer.exe, txr.hlp
#   P/LIBDIR/tarvexremote/lib/libNWNETAPI.so        (the program's $ORIGIN/../lib)
#   P/bin/<edition>-remote                           (launcher)
#   P/share/tarvexremote/bindery.txt                 (the sample network)
#   SYSCONFDIR/nwnet/net.cfg                         (names the sample bindery)
#   P/share/applications/<edition>-remote.desktop
#   P/share/icons/hicolor/32x32/apps/<edition>-remote.png
#
# A user who does not own the edition's folder (a shared install) gets a
# program folder of their own from the launcher, with links to these files.
# SYSCONFDIR is P/etc, or /etc for the prefix /usr.

include(GNUInstallDirs)

set(TXR_INSTALL_ROOT ${CMAKE_INSTALL_LIBDIR}/tarvexremote)

# The system configuration lies outside the prefix for /usr; the library
# finds it from its own place, so it is told the way from the prefix.
file(RELATIVE_PATH TXR_SYSCONFDIR_FROM_PREFIX "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_SYSCONFDIR}")
if(TXR_SYSCONFDIR_FROM_PREFIX MATCHES "^\\.\\./")
  set(TXR_NWNET_CONFIG_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/nwnet)
else()
  set(TXR_NWNET_CONFIG_DIR ${CMAKE_INSTALL_SYSCONFDIR}/nwnet)
endif()
target_compile_definitions(nwnet_config PRIVATE
  NWNET_INSTALL_LIBDIR="${TXR_INSTALL_ROOT}/lib"
  NWNET_SYSCONFDIR_FROM_PREFIX="${TXR_SYSCONFDIR_FROM_PREFIX}")

install(TARGETS NWNETAPI LIBRARY DESTINATION ${TXR_INSTALL_ROOT}/lib)

# The viewer finds the site's viewer.cfg and vncpasswd the same way, from
# PREFIX/TXR_INSTALL_ROOT/<edition>/viewer.exe.
target_compile_definitions(viewer PRIVATE
  VIEWER_INSTALL_ROOT="${TXR_INSTALL_ROOT}"
  VIEWER_SYSCONFDIR_FROM_PREFIX="${TXR_SYSCONFDIR_FROM_PREFIX}")

# The sample bindery, and a configuration that names it relative to itself,
# so that an unpacked or moved tree still finds its own.
install(FILES ${CMAKE_SOURCE_DIR}/examples/bindery.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvexremote)
set(TXR_SAMPLE_BINDERY ${CMAKE_INSTALL_FULL_DATADIR}/tarvexremote/bindery.txt)
file(RELATIVE_PATH TXR_SAMPLE_BINDERY_FROM_CONFIG "${CMAKE_INSTALL_FULL_SYSCONFDIR}/nwnet" "${TXR_SAMPLE_BINDERY}")
configure_file(${CMAKE_SOURCE_DIR}/install/net.cfg.in ${CMAKE_BINARY_DIR}/install/net.cfg @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/net.cfg DESTINATION ${TXR_NWNET_CONFIG_DIR})

function(txr_install_edition edition title)
  if(NOT TARGET txrem_${edition})
    return()
  endif()
  set(dir ${TXR_INSTALL_ROOT}/${edition})
  install(TARGETS txrem_${edition} RUNTIME DESTINATION ${dir})
  install(PROGRAMS $<TARGET_FILE:viewer> DESTINATION ${dir} RENAME viewer.exe)
  # Installed under another name than the target's, so --strip (and the
  # package) would leave it as built.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/viewer.exe\")
    endif()
  ")
  install(FILES ${CMAKE_SOURCE_DIR}/res/txr.hlp DESTINATION ${dir})

  # The launcher finds the program relative to itself, so the installed tree
  # can be moved as a whole.
  set(EDITION ${edition})
  set(TITLE ${title})
  file(RELATIVE_PATH EDITION_FROM_LAUNCHER "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${dir}")
  configure_file(${CMAKE_SOURCE_DIR}/install/launcher.in ${CMAKE_BINARY_DIR}/install/${edition}-remote @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/install/${edition}-remote DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Its manual page, compressed without a time stamp as Debian wants.
  string(TOUPPER ${edition} EDITION_UPPER)
  set(page ${CMAKE_BINARY_DIR}/install/${edition}-remote.1)
  configure_file(${CMAKE_SOURCE_DIR}/install/launcher.1.in ${page} @ONLY)
  find_program(GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${page}.gz COMMAND ${GZIP} -9nkf ${page} DEPENDS ${page} VERBATIM)
  add_custom_target(txr_manual_${edition} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The desktop entry names the launcher by its full path: that is known only
  # when installing (--prefix).
  set(template ${CMAKE_SOURCE_DIR}/install/edition.desktop.in)
  install(CODE "
    set(EDITION \"${edition}\")
    set(TITLE \"${title}\")
    set(LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${edition}-remote\")
    configure_file(\"${template}\" \"${CMAKE_BINARY_DIR}/install/${edition}-remote.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/install/${edition}-remote.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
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
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  endif()
endfunction()

txr_install_edition(corvale "Corvale Remote Support")
txr_install_edition(spindar "Spindar Remote Support")

include(TxrPackage)

# The viewer's manual page, compressed as the launchers' are.
set(TXR_VIEWER_PAGE ${CMAKE_BINARY_DIR}/install/tarvexremote-viewer.1)
configure_file(${CMAKE_SOURCE_DIR}/viewer/tarvexremote-viewer.1 ${TXR_VIEWER_PAGE} COPYONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${TXR_VIEWER_PAGE}.gz COMMAND ${GZIP} -9nkf ${TXR_VIEWER_PAGE} DEPENDS ${TXR_VIEWER_PAGE} VERBATIM)
add_custom_target(txr_manual_viewer ALL DEPENDS ${TXR_VIEWER_PAGE}.gz)
install(FILES ${TXR_VIEWER_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
