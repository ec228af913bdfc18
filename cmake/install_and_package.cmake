# Install rules, the manual page and the packages: `cmake --install` puts
# bin/kalvo and share/man/man1/kalvo.1 under the prefix, and `cpack` in the
# build folder makes a .tar.gz (and, where dpkg-shlibdeps is found, a .deb)
# of the same files. The version is the one in project().

include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/kalvo/kalvo.1.in ${PROJECT_BINARY_DIR}/kalvo.1 @ONLY)

# Only the program and its page: the tests and tools stay in the build folder.
install(TARGETS kalvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/kalvo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(KALVO_PACKAGE_MAINTAINER "kalvo developers <kalvo@example.org>"
    CACHE STRING "Maintainer field of the packages: Name <address>")

set(CPACK_PACKAGE_NAME kalvo)
set(CPACK_PACKAGE_VENDOR "kalvo developers")
set(CPACK_PACKAGE_CONTACT "${KALVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description, one string per line of the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "kalvo lists the variables saved in memory files (.mem), the files in"
    "which MS-DOS applications saved their variables. For each file named it"
    "prints a title line and one line per variable: name, type letter, width,"
    "decimals and value, with texts as stored, numbers in fixed notation,"
    "dates as day-month-year and logical values as .T. or .F."
    "It only reads its files and has no options.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
  find_program(KALVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KALVO_DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: comes from dpkg-shlibdeps, run on the installed binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
