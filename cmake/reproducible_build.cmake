# The same sources give the same programs in whatever folder they are built:
# the source and build folders' paths are written into no object (__FILE__,
# debug information) as they are, but as "." and "build". Nothing in the
# build reads the clock; the archives' times are dealt with by CPack (see
# cmake/cpack_project_config.cmake.in).

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-ffile-prefix-map=a=b KALVO_HAVE_FILE_PREFIX_MAP)
  if(KALVO_HAVE_FILE_PREFIX_MAP)
    # The build folder may lie inside the source folder; the compiler takes
    # the last map that matches, so that one comes second.
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  endif()
endif()
