# Run by cpack after it has made its packages (CPACK_POST_BUILD_SCRIPTS).
# CPack gives a package with a shared library in /usr/lib maintainer scripts
# that call ldconfig; Debian runs ldconfig through dpkg's trigger instead
# (the package's triggers file, debian_packages.cmake), and lintian wants no
# such scripts. They are taken out of libkalvo1's .deb here, which is packed
# again with the same files, times (SOURCE_DATE_EPOCH) and compression.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(NOT name MATCHES "^libkalvo[0-9]+_.*\\.deb$")
    continue()
  endif()
  find_program(KALVO_DPKG_DEB dpkg-deb REQUIRED)
  get_filename_component(dir "${package}" DIRECTORY)
  set(work "${dir}/_ldconfig/${name}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${dir}/_ldconfig")
  execute_process(COMMAND "${KALVO_DPKG_DEB}" -R "${package}" "${work}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package}: dpkg-deb -R failed (status ${status})")
  endif()
  file(REMOVE "${work}/DEBIAN/postinst" "${work}/DEBIAN/postrm")
  if(NOT EXISTS "${work}/DEBIAN/triggers")
    message(FATAL_ERROR "${package}: no triggers file to run ldconfig")
  endif()
  execute_process(COMMAND "${KALVO_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build "${work}"
                          "${package}" OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package}: dpkg-deb --build failed (status ${status})")
  endif()
  file(REMOVE_RECURSE "${dir}/_ldconfig")
endforeach()
