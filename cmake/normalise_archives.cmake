# Run by cpack after it has made its packages (CPACK_POST_BUILD_SCRIPTS), for
# each generator; CPACK_PACKAGE_FILES names what it made.
#
# CPack stamps entries with SOURCE_DATE_EPOCH, but its .tar.gz and .zip
# archives take the owner from the files on disk (whoever ran cpack) and the
# order from the folder listing. They are packed again here with fixed
# owners (0/0), modes (the owner's, less write for the others), times and
# order (sorted by name), so that the same files give the same bytes for
# anyone. The .deb needs none of it: CPack already writes it so.
#   .tar.gz  GNU tar and gzip -9n
#   .zip     Info-ZIP's zip, without extra attributes (no owner, no extra
#            times), the time in UTC
set(epoch "$ENV{SOURCE_DATE_EPOCH}")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    set(kind tgz)
  elseif(package MATCHES "\\.zip$")
    set(kind zip)
  else()
    continue()
  endif()

  find_program(KALVO_TAR NAMES tar gtar)
  find_program(KALVO_GZIP gzip)
  find_program(KALVO_ZIP zip)
  if(KALVO_TAR)
    execute_process(COMMAND "${KALVO_TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
  endif()
  if(NOT tar_version MATCHES "GNU tar" OR NOT KALVO_GZIP OR (kind STREQUAL zip AND NOT KALVO_ZIP))
    message(WARNING "${package}: left as CPack made it: packing it again needs GNU tar, "
                    "gzip and, for a .zip, zip (Debian packages tar, gzip, zip)")
    continue()
  endif()

  get_filename_component(dir "${package}" DIRECTORY)
  get_filename_component(name "${package}" NAME)
  set(work "${dir}/_normalise/${name}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/tree")

  # run(ARGS...): runs a command in the unpacked tree, failing on an error.
  macro(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}/tree" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: ${ARGN} failed (status ${status})")
    endif()
  endmacro()

  run("${CMAKE_COMMAND}" -E tar xf "${package}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${work}/tree" "${work}/tree/*")
  list(SORT entries)
  string(REPLACE ";" "\n" listing "${entries}")
  file(WRITE "${work}/entries" "${listing}\n")
  run(chmod -R u+rw,go=u,go-w .)
  if(epoch MATCHES "^[0-9]+$")
    run(touch -h -d "@${epoch}" ${entries})
  endif()

  if(kind STREQUAL tgz)
    run("${KALVO_TAR}" --create --file=${work}/tar --format=gnu --no-recursion
        --owner=0 --group=0 --numeric-owner --verbatim-files-from --files-from=${work}/entries)
    run("${KALVO_GZIP}" -9n "${work}/tar")
    file(RENAME "${work}/tar.gz" "${package}")
  else()
    file(REMOVE "${work}/new.zip")
    run("${CMAKE_COMMAND}" -E env TZ=UTC "${KALVO_ZIP}" -q -X -9 "${work}/new.zip" -@
        INPUT_FILE "${work}/entries")
    file(RENAME "${work}/new.zip" "${package}")
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
