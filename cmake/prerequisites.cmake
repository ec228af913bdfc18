# Packages that only the tests, the fuzzers or the benchmarks use never stop
# the configure step: without one, what needs it is left out, one message
# names the Debian package to install, and (where tests are built, natively) a test
# named after the package fails with the same words, so that a test run
# never passes with tests silently missing. tools/prerequisites.txt lists
# every package; tools/prerequisites.sh installs them.

# kalvo_missing_package(PACKAGE WHAT): WHAT is left out for want of the
# Debian package PACKAGE.
function(kalvo_missing_package package what)
  set(text "kalvo: ${what} not built: the Debian package ${package} is missing (install it with apt-get install ${package}, or all of them with tools/prerequisites.sh install build test)")
  message(NOTICE "${text}")
  # A cross build leaves out what the host's packages cannot give it (a
  # library that Debian builds for this machine only); its tests of the
  # rest still run.
  if(KALVO_TESTS_WANTED AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME missing_package.${package}
      COMMAND ${CMAKE_COMMAND} "-Dtext=${text}" -P ${PROJECT_SOURCE_DIR}/cmake/fail_with_text.cmake)
  endif()
endfunction()
