# cpack -G DEB (in a build configured with CMAKE_INSTALL_PREFIX=/usr) makes
# tarvexremote_<version>_amd64.deb from the install rules: the files under
# /usr, the client's configuration under /etc as a conffile.

set(TXR_MAINTAINER "TarvexRemote maintainers <maintainers@users.noreply.c-seed-5111a980.example>")
set(TXR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarvexremote)

# The package's own papers, as Debian wants them: copyright, and the
# changelog compressed without a time stamp (native version: changelog.gz).
configure_file(${CMAKE_SOURCE_DIR}/install/changelog.in ${CMAKE_BINARY_DIR}/install/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/install/changelog.gz
  COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/install/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/install/changelog
  VERBATIM)
add_custom_target(txr_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/install/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/install/copyright ${CMAKE_BINARY_DIR}/install/changelog.gz
        DESTINATION ${TXR_DOC_DIR})

# dpkg marks what the conffiles list names: the administrator's edits of
# net.cfg survive an upgrade.
file(WRITE ${CMAKE_BINARY_DIR}/install/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/nwnet/net.cfg\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvexremote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TXR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "station list of a NetWare support desk (Corvale and Spindar)")
set(CPACK_PACKAGE_DESCRIPTION "TarvexRemote finds the workstations of a NetWare network that can be taken
over remotely, lists them with their network number and node address, keeps
the list current, and starts the remote-control viewer for the station
chosen. It is a Windows 3.1 program running on a platform layer of its own,
in two editions: Corvale Remote Support and Spindar Remote Support.
.
The bindery is named in /etc/nwnet/net.cfg; the package installs a sample
network there.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TXR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The NetWare library stand-in is the package's own, in a private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR}/tarvexremote/lib)
# The System font, and the font used when it is missing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/install/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
