# Run by cpack for the source tarball (see cpack_project_config.cmake.in):
# writes SOURCE_DATE_EPOCH into the top of the tarball's folder, so that a
# build from the tarball, without git, packs with the same times.
file(WRITE "${CMAKE_INSTALL_PREFIX}/SOURCE_DATE_EPOCH" "$ENV{SOURCE_DATE_EPOCH}\n")
