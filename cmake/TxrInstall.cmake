# cmake --install B --prefix P puts each edition in a folder of its own:
#
#   P/LIBDIR/tarvexremote/<edition>/txrem, viewer.exe, txr.hlp, win16-user-folder
#   P/LIBDIR/tarvexremote/lib/libNWNETAPI.so        (the program's $ORIGIN/../lib)
#   P/LIBDIR/tarvexremote/lib/libnwnet-directory.so (loaded by it for a directory server)
#   P/bin/<edition>-remote                           (launcher)
#   P/share/tarvexremote/bindery.txt                 (the sample network)
#   SYSCONFDIR/nwnet/net.cfg                         (names the sample bindery)
#   P/share/applications/<edition>-remote.desktop
#   P/share/metainfo/<id>.metainfo.xml               (the software centre's entry)
#   P/share/icons/hicolor/{16x16,...,256x256,scalable}/apps/<edition>-remote.{png,svg}
#
# win16-user-folder tells the platform that the folder is an install's: no
# user writes there, and each keeps the program's own files (txr.ini) in
# $XDG_CONFIG_HOME/tarvexremote/<edition>/. SYSCONFDIR is P/etc, or /etc for
# the prefix /usr. `cmake --build B --target uninstall` removes what the last
# install put in place.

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
  NWNET_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  NWNET_SYSCONFDIR_FROM_PREFIX="${TXR_SYSCONFDIR_FROM_PREFIX}")

install(TARGETS NWNETAPI nwnet_directory LIBRARY DESTINATION ${TXR_INSTALL_ROOT}/lib)

# The viewer finds the site's viewer.cfg and vncpasswd the same way, from
# PREFIX/TXR_INSTALL_ROOT/<edition>/viewer.exe.
target_compile_definitions(viewer PRIVATE
  VIEWER_INSTALL_ROOT="${TXR_INSTALL_ROOT}"
  VIEWER_SYSCONFDIR_FROM_PREFIX="${TXR_SYSCONFDIR_FROM_PREFIX}")

# The sample bindery, and a configuration that names it by its full path,
# which is known only when installing (--prefix).
install(FILES ${CMAKE_SOURCE_DIR}/examples/bindery.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvexremote)
if(IS_ABSOLUTE "${TXR_NWNET_CONFIG_DIR}")
  set(config_dir "${TXR_NWNET_CONFIG_DIR}")
else()
  set(config_dir "\${CMAKE_INSTALL_PREFIX}/${TXR_NWNET_CONFIG_DIR}")
endif()
install(CODE "
  set(TXR_SAMPLE_BINDERY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tarvexremote/bindery.txt\")
  configure_file(\"${CMAKE_SOURCE_DIR}/install/net.cfg.in\" \"${CMAKE_BINARY_DIR}/install/net.cfg\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install/net.cfg\" DESTINATION \"${config_dir}\")
")

function(txr_install_edition edition title)
  if(NOT TARGET txrem_${edition})
    return()
  endif()
  set(dir ${TXR_INSTALL_ROOT}/${edition})
  install(TARGETS txrem_${edition} RUNTIME DESTINATION ${dir})
  install(PROGRAMS $<TARGET_FILE:viewer> DESTINATION ${dir} RENAME viewer.exe)
  install(TARGETS viewer_box RUNTIME DESTINATION ${dir})
  # Installed under another name than the target's, so --strip (and the
  # package) would leave it as built.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/viewer.exe\")
    endif()
  ")
  install(FILES ${CMAKE_SOURCE_DIR}/res/txr.hlp DESTINATION ${dir})
  # The platform's note that this folder is an install's, naming each
  # user's folder for the program's own files.
  file(WRITE ${CMAKE_BINARY_DIR}/install/${edition}/win16-user-folder "tarvexremote/${edition}\n")
  install(FILES ${CMAKE_BINARY_DIR}/install/${edition}/win16-user-folder DESTINATION ${dir})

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

  # The software centre's entry.
  set(TXR_APPSTREAM_ID ${TXR_APPSTREAM_PREFIX}.${edition})
  configure_file(${CMAKE_SOURCE_DIR}/install/edition.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/install/${TXR_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/${TXR_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icons, from the icon resource compiled into the edition: a PNG at
  # each size of the theme and a scalable SVG of the same pixels.
  if(TARGET txr_${edition})
    add_executable(txr_icon_${edition} ${CMAKE_SOURCE_DIR}/install/icon_png.cpp)
    target_include_directories(txr_icon_${edition} PRIVATE ${CMAKE_SOURCE_DIR}/win16)
    target_link_libraries(txr_icon_${edition} PRIVATE txr_${edition} PkgConfig::PNG)
    set(theme ${CMAKE_BINARY_DIR}/icons/${edition}/hicolor)
    set(stamp ${CMAKE_BINARY_DIR}/icons/${edition}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${theme}
      COMMAND txr_icon_${edition} ${theme} ${edition}-remote
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS txr_icon_${edition}
      COMMENT "Icons of the ${title} edition"
      VERBATIM)
    add_custom_target(txr_icon_png_${edition} ALL DEPENDS ${stamp})
    install(DIRECTORY ${theme} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  endif()
endfunction()

# AppStream wants a reverse-DNS id; the project has no domain of its own yet,
# so the prefix is a setting.
set(TXR_APPSTREAM_PREFIX "org.example.tarvexremote" CACHE STRING "Reverse-DNS prefix of the AppStream ids")
set(TXR_SCREENSHOT_URL "https://tarvexremote.example.org/screenshots" CACHE STRING
    "Where the software centre finds the screenshots (docs/appstream-<edition>.png)")
txr_install_edition(corvale "Corvale Remote Support")
txr_install_edition(spindar "Spindar Remote Support")

# Removes what the last `cmake --install` of this build put in place (its
# install_manifest.txt), and the folders that leaves empty.
configure_file(${CMAKE_SOURCE_DIR}/cmake/TxrUninstall.cmake.in ${CMAKE_BINARY_DIR}/TxrUninstall.cmake @ONLY)
if(NOT TARGET uninstall)
  add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/TxrUninstall.cmake VERBATIM)
endif()

# The viewer's manual page, compressed as the launchers' are. Section 7:
# viewer.exe is started by the program, not a command on PATH, so the page
# describes the remote view and its settings rather than a command.
set(TXR_VIEWER_PAGE ${CMAKE_BINARY_DIR}/install/tarvexremote-viewer.7)
configure_file(${CMAKE_SOURCE_DIR}/viewer/tarvexremote-viewer.7 ${TXR_VIEWER_PAGE} COPYONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${TXR_VIEWER_PAGE}.gz COMMAND ${GZIP} -9nkf ${TXR_VIEWER_PAGE} DEPENDS ${TXR_VIEWER_PAGE} VERBATIM)
add_custom_target(txr_manual_viewer ALL DEPENDS ${TXR_VIEWER_PAGE}.gz)
install(FILES ${TXR_VIEWER_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
