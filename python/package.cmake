# The Debian package python3-kalvo (component python3-kalvo), included by
# cmake/install_and_package.cmake when the module is built: the module in
# /usr/lib/python3/dist-packages/kalvo, with the copyright file and the
# change log. The extension is built for one Python version, so the package
# depends on that one, as Debian's extension packages do; dpkg-shlibdeps adds
# the C and C++ runtimes (libkalvo is linked in statically).
# They are copied for the package when the module is built, and installed
# only then (OPTIONAL).
set(kalvo_python_docs ${PROJECT_BINARY_DIR}/python/doc/copyright
    ${PROJECT_BINARY_DIR}/python/doc/changelog.gz)
add_custom_command(OUTPUT ${kalvo_python_docs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/python/doc
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          ${PROJECT_BINARY_DIR}/python/doc/
  DEPENDS ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  VERBATIM)
add_custom_target(kalvo_python_docs DEPENDS ${kalvo_python_docs})
add_dependencies(kalvo_python kalvo_python_docs)
install(FILES ${kalvo_python_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-kalvo
        COMPONENT python3-kalvo OPTIONAL)

string(REPLACE "." ";" kalvo_python_parts "${KALVO_PYTHON_VERSION}")
list(GET kalvo_python_parts 1 kalvo_python_minor)
math(EXPR kalvo_python_next "${kalvo_python_minor} + 1")
list(GET kalvo_python_parts 0 kalvo_python_major)
set(CPACK_DEBIAN_PYTHON3-KALVO_PACKAGE_NAME python3-kalvo)
set(CPACK_DEBIAN_PYTHON3-KALVO_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-KALVO_PACKAGE_DEPENDS
    "python3 (>= ${KALVO_PYTHON_VERSION}~), python3 (<< ${kalvo_python_major}.${kalvo_python_next})")
set(CPACK_DEBIAN_PYTHON3-KALVO_PACKAGE_SUGGESTS "python3-pandas")
string(JOIN "\n" CPACK_DEBIAN_PYTHON3-KALVO_DESCRIPTION
    "Python module that reads and writes memory files (.mem)"
    "The kalvo module reads the variables saved in memory files, the files in"
    "which MS-DOS applications saved their variables, as typed Python values"
    "(str, float, bool, datetime.date), one at a time or into a pandas"
    "DataFrame, and writes such files back, byte for byte the same when the"
    "values are unchanged. It is built on libkalvo.")
