# The .deb, split as Debian splits a library and its programs:
#   kalvo          the programs, their manual pages (Section utils)
#   libkalvo1      libkalvo.so.1 and its real file (Section libs), with the
#                  symbols file (packaging/libkalvo1/symbols: each function's
#                  version node and the first version that has it) and the
#                  shlibs file that dpkg-shlibdeps reads for its users, and
#                  the ldconfig trigger
#   libkalvo-dev   kalvo.h, libkalvo.a, the libkalvo.so link, the CMake
#                  package and kalvo.pc (Section libdevel)
# Each carries the copyright file and the change log. Each description's
# first line is its package's summary (cpack_project_config.cmake.in keeps
# CPack from putting the project's summary before it). Depends: come from
# dpkg-shlibdeps, run on the installed binaries; -dev depends on its library
# of the same version.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_KALVO_PACKAGE_NAME kalvo)
set(CPACK_DEBIAN_KALVO_PACKAGE_SECTION utils)
string(JOIN "\n" CPACK_DEBIAN_KALVO_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
       "${CPACK_PACKAGE_DESCRIPTION}")

set(CPACK_DEBIAN_LIBKALVO1_PACKAGE_NAME libkalvo1)
set(CPACK_DEBIAN_LIBKALVO1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig runs through dpkg's trigger, as Debian wants; the scripts that
# CPack writes to call it are taken out again (deb_ldconfig_trigger.cmake).
set(CPACK_DEBIAN_LIBKALVO1_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/libkalvo1/triggers
    ${PROJECT_SOURCE_DIR}/packaging/libkalvo1/symbols)
set(CPACK_DEBIAN_LIBKALVO1_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(JOIN "\n" CPACK_DEBIAN_LIBKALVO1_DESCRIPTION
    "Library that reads and writes memory files (.mem)"
    "libkalvo reads the variables saved in memory files, the files in which"
    "MS-DOS applications saved their variables, and writes such files: texts,"
    "numbers, dates and logical values, or the raw bytes of each variable, so"
    "that a file read and written back comes out byte for byte the same."
    "This package holds the shared library.")

set(CPACK_DEBIAN_LIBKALVO-DEV_PACKAGE_NAME libkalvo-dev)
set(CPACK_DEBIAN_LIBKALVO-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBKALVO-DEV_PACKAGE_DEPENDS "libkalvo1 (= ${PROJECT_VERSION})")
string(JOIN "\n" CPACK_DEBIAN_LIBKALVO-DEV_DESCRIPTION
    "Development files for libkalvo, which reads and writes memory files"
    "libkalvo reads the variables saved in memory files, the files in which"
    "MS-DOS applications saved their variables, and writes such files."
    "This package holds the C header kalvo.h, the static library, and the"
    "CMake package and pkg-config file that find them.")
