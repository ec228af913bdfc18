# Install rules and packages for every program named with kalvo_program()
# (cmake/programs.cmake). The version is the one in project().
#
# `cmake --install` puts under the prefix:
#   POSIX    bin/PROGRAM, share/man/man1/PROGRAM.1.gz (gzip -9n) of each
#            program built, and
#            share/doc/kalvo/copyright (Debian copyright format, from
#            LICENSE) and changelog.gz (packaging/changelog);
#   Windows  one flat folder: PROGRAM.exe, PROGRAM.html (the manual page),
#            README.md and LICENSE;
# and the library's files (cmake/install_library.cmake).
# `cpack` in the build folder packs the same files: kalvo-VERSION-Linux.tar.gz
# and, where dpkg-shlibdeps is found, the .deb packages kalvo, libkalvo1 and
# libkalvo-dev (cmake/debian_packages.cmake); in the Windows cross build
# kalvo-VERSION-win64.zip. `cpack --config CPackSourceConfig.cmake`
# makes the source tarball kalvo-VERSION.tar.gz. Archive times, owners and
# order are fixed (cmake/cpack_project_config.cmake.in, normalise_archives.cmake).

include(GNUInstallDirs)

# Directories that the install makes are rwxr-xr-x, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(kalvo_run_to_file ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/run_to_file.cmake --)
set(kalvo_package_files)

# Each program and its manual page. The page is configured with the version
# (build/PROGRAM.1, for `man -l`), then compressed, or rendered for Windows.
if(WIN32)
  find_program(KALVO_MANDOC mandoc)
  if(NOT KALVO_MANDOC)
    message(WARNING "mandoc not found (Debian package mandoc): the Windows package "
                    "gets no manual pages")
  endif()
else()
  find_program(KALVO_GZIP gzip)
  if(NOT KALVO_GZIP)
    message(FATAL_ERROR "gzip not found: it compresses the manual pages")
  endif()
endif()

get_property(KALVO_PROGRAMS GLOBAL PROPERTY KALVO_PROGRAMS)
if(NOT KALVO_PROGRAMS)
  message(FATAL_ERROR "No program named with kalvo_program()")
endif()
string(REPLACE ";" "\n" programs_txt "${KALVO_PROGRAMS}")
file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${programs_txt}\n")

# Each program's rules are OPTIONAL, and its page is made with the program
# (PROGRAM_page), so that an install after building only some programs puts
# those and their pages, and no page without its program.
foreach(program IN LISTS KALVO_PROGRAMS)
  set(page ${PROJECT_BINARY_DIR}/${program}.1)
  get_target_property(source_page ${program} KALVO_PAGE)
  if(source_page MATCHES "\\.in$")
    configure_file(${source_page} ${page} @ONLY)
  else()
    configure_file(${source_page} ${page} COPYONLY)
  endif()
  set(page_output)
  if(WIN32)
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT kalvo OPTIONAL)
    if(KALVO_MANDOC)
      set(page_output ${PROJECT_BINARY_DIR}/${program}.html)
      add_custom_command(OUTPUT ${page_output}
        COMMAND ${kalvo_run_to_file} ${page_output} ${KALVO_MANDOC} -T html ${page}
        DEPENDS ${page}
        COMMENT "Rendering ${program}.1 as HTML"
        VERBATIM)
      install(FILES ${page_output} DESTINATION . COMPONENT kalvo OPTIONAL)
    endif()
  else()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kalvo
            OPTIONAL)
    set(page_output ${page}.gz)
    add_custom_command(OUTPUT ${page_output}
      COMMAND ${kalvo_run_to_file} ${page_output} ${KALVO_GZIP} -9nc ${page}
      DEPENDS ${page}
      COMMENT "Compressing ${program}.1"
      VERBATIM)
    install(FILES ${page_output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kalvo
            OPTIONAL)
  endif()
  if(page_output)
    add_custom_target(${program}_page DEPENDS ${page_output})
    add_dependencies(${program} ${program}_page)
  endif()
endforeach()

# The licence and the change log.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
          COMPONENT kalvo)
else()
  # The copyright file in Debian's machine-readable format 1.0, from LICENSE:
  # its copyright line, and its terms as the License paragraph's lines.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the terms")
  endif()
  set(KALVO_COPYRIGHT "${CMAKE_MATCH_1}")
  string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " KALVO_LICENCE_TERMS "${terms}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT kalvo)

  # The change log's newest entry is for this version.
  set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
  file(STRINGS ${changelog} newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^kalvo \\(([^)]*)\\) ")
    message(FATAL_ERROR "${changelog}: the first line is not \"kalvo (VERSION) ...\"")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${changelog}: the newest entry is for ${CMAKE_MATCH_1}, "
                        "but project() says ${PROJECT_VERSION}: add an entry")
  endif()
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${kalvo_run_to_file} ${PROJECT_BINARY_DIR}/changelog.gz
            ${KALVO_GZIP} -9nc ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the change log"
    VERBATIM)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT kalvo)
  list(APPEND kalvo_package_files ${PROJECT_BINARY_DIR}/changelog.gz)
endif()

# The public library: its files and components.
include(${PROJECT_SOURCE_DIR}/cmake/install_library.cmake)

# Building any program also makes the files installed beside it and the
# whole library, so that `cmake --build --target PROGRAM` is enough before
# `cmake --install`.
add_custom_target(kalvo_package_files ALL DEPENDS ${kalvo_package_files})
add_dependencies(kalvo_package_files kalvo_shared kalvo_static)
foreach(program IN LISTS KALVO_PROGRAMS)
  add_dependencies(${program} kalvo_package_files)
endforeach()

set(KALVO_PACKAGE_MAINTAINER "kalvo developers <kalvo@example.org>"
    CACHE STRING "Maintainer field of the packages: Name <address>")

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME kalvo)
set(CPACK_PACKAGE_VENDOR "The kalvo developers")
set(CPACK_PACKAGE_CONTACT "${KALVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description, one string per line of the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "kalvo lists the variables saved in memory files (.mem), the files in"
    "which MS-DOS applications saved their variables. For each file named it"
    "prints a title line and one line per variable: name, type letter, width,"
    "decimals and value, with texts as stored, numbers in fixed notation,"
    "dates as day-month-year and logical values as .T. or .F."
    "kalvo-export gives the same variables as data: typed values, texts"
    "decoded from their DOS code page to UTF-8, as JSON, JSON Lines, CSV or"
    "SQL that parsers and databases load. kalvo-import writes memory files"
    "back from that JSON, JSON Lines or CSV, byte for byte where the export"
    "kept the stored bytes (--raw), with edited values where they changed.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME kalvo-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME kalvo-${PROJECT_VERSION}-win32)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  find_program(KALVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KALVO_DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
endif()

# Every archive holds every component; the .deb is split (debian_packages.cmake).
set(CPACK_COMPONENTS_ALL kalvo libkalvo1 libkalvo-dev)
include(${PROJECT_SOURCE_DIR}/cmake/debian_packages.cmake)
# The Python module's package, when the module is built (python/).
if(KALVO_PYTHON_MODULE AND NOT WIN32)
  list(APPEND CPACK_COMPONENTS_ALL python3-kalvo)
  include(${PROJECT_SOURCE_DIR}/python/package.cmake)
endif()

# The source tarball: the source tree without build output, version control
# and local files. Besides the patterns here, cpack leaves out every file that
# git does not track, when the tree is a git checkout.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME kalvo-${PROJECT_VERSION})
set(src "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" src_re "${src}")
set(CPACK_SOURCE_IGNORE_FILES
    # Version control and build output.
    "/\\.git$" "/\\.git/" "/\\.svn/" "/\\.hg/"
    "^${src_re}/build[^/]*/" "^${src_re}/dist/" "^${src_re}/out/" "^${src_re}/Testing/"
    "\\.o$" "\\.a$" "\\.exe$"
    # Editors' and tools' files.
    "~$" "\\.swp$" "/\\.#" "/#[^/]*#$" "\\.orig$" "\\.rej$"
    "/\\.vscode/" "/\\.idea/" "/\\.cache/" "/compile_commands\\.json$" "/CMakeUserPresets\\.json$"
    # Written afresh for each tarball (see below).
    "^${src_re}/SOURCE_DATE_EPOCH$")
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "${src};/")

# Read by cpack at packaging time: SOURCE_DATE_EPOCH, local files left out.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
# Run by cpack after each package: fixed owners, modes, times and order.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/normalise_archives.cmake
    ${PROJECT_SOURCE_DIR}/cmake/deb_ldconfig_trigger.cmake)

include(CPack)
