# The programs that are installed and packaged. A program's CMakeLists.txt
# names it once, after add_executable():
#
#   kalvo_program(TARGET [PAGE FILE])
#
# FILE is its manual page, section 1, relative to that folder; it defaults to
# TARGET.1.in or, when there is none, TARGET.1. A page whose name ends in .in
# is configured with @PROJECT_VERSION@ and the like. Install rules, the .deb,
# the .tar.gz, the Windows zip, their checks in CI and the release script all
# go by this list: cmake/install_and_package.cmake reads it once every folder
# has been added, and writes it to PROJECT_BINARY_DIR/programs.txt, one name a
# line, for the scripts in .ci/.
function(kalvo_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PAGE" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kalvo_program(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL EXECUTABLE)
    message(FATAL_ERROR "kalvo_program(${target}): not an executable target")
  endif()
  if(NOT arg_PAGE)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${target}.1.in)
      set(arg_PAGE ${target}.1.in)
    else()
      set(arg_PAGE ${target}.1)
    endif()
  endif()
  get_filename_component(page ${arg_PAGE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "kalvo_program(${target}): no manual page ${page}")
  endif()
  set_target_properties(${target} PROPERTIES KALVO_PAGE ${page})
  # On Windows the public library's functions are marked for export, so a
  # program that links it gets an export table, which the linker would stamp
  # with the time of the link: no stamp, and the same sources give the same
  # program.
  if(WIN32)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  endif()
  set_property(GLOBAL APPEND PROPERTY KALVO_PROGRAMS ${target})
endfunction()
