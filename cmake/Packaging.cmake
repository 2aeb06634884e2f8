# Installation and the Debian package.
#
#   cmake --install build                 the programs and the manual page
#   (cd build && cpack -G DEB)            build/zarsearch_<version>_<arch>.deb
#
# The package installs below /usr: zarsearch, ndxtool and mkhost in /usr/bin,
# the manual page in /usr/share/man/man1. The programs' library dependencies
# are computed from the built files (dpkg-shlibdeps, from dpkg-dev), so they
# are right for a static program (none) and for a dynamic one alike.
include(GNUInstallDirs)

install(TARGETS zarsearch ndxtool mkhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, the way man and the Debian tools
# expect them (-n: no name or time stamp, so the bytes depend on the text only).
set(ZAR_MANUAL_GZ ${CMAKE_BINARY_DIR}/zarsearch.1.gz)
add_custom_command(OUTPUT ${ZAR_MANUAL_GZ}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/zarsearch.1 > ${ZAR_MANUAL_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/zarsearch.1
  VERBATIM)
add_custom_target(zar_manual ALL DEPENDS ${ZAR_MANUAL_GZ})
install(FILES ${ZAR_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarsearch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "keyword file search for a bulletin-board host's file areas")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "zarsearch builds one keyword index per directory listing of a bulletin-board\n\
host whose file areas are dBASE tables, and answers the host's search requests\n\
from those indexes. ndxtool dumps and checks an index file; mkhost makes a\n\
host setup tree from plain-text listings.\n\
The program works in a folder of its own: start it through a link to\n\
/usr/bin/zarsearch placed in that folder (see zarsearch(1)).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zarsearch developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageChecks.cmake)
include(CPack)
