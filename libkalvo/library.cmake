include(GNUInstallDirs)

# The public library: libkalvo.so.1 (kalvo-1.dll with its import library on
# Windows) and libkalvo.a, from the API's units and the format units. Only
# the kalvo_* functions are visible: everything is compiled hidden, the
# header's KALVO_API opens the API, and on ELF the version script kalvo.map
# keeps every other symbol local.

# The header's version is the project's.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/include/kalvo.h kalvo_header_version
     REGEX "^#define KALVO_VERSION_STRING ")
if(NOT kalvo_header_version MATCHES "\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "include/kalvo.h says ${kalvo_header_version}, "
                      "but project() says ${PROJECT_VERSION}")
endif()

# The tables of the code-page guess, made by tools/code_pages/build_tables.py.
include(${CMAKE_CURRENT_SOURCE_DIR}/code_pages/code_page_tables.cmake)
set(kalvo_api_sources
  api_batch.cc
  api_common.cc
  api_create.cc
  api_dates.cc
  api_header.cc
  api_output.cc
  api_reader.cc
  api_put_value.cc
  api_put_variables.cc
  api_var.cc
  api_writer.cc
  code_page_frames.cc
  code_page_guess.cc
  ${kalvo_code_page_sources}
  ${api_platform_sources})
add_library(kalvo_api OBJECT ${kalvo_api_sources})
target_include_directories(kalvo_api PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                            ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(kalvo_api PRIVATE KALVO_BUILDING)
kalvo_warnings(kalvo_api)
foreach(target kalvo_api kalvo_format)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endforeach()

set(kalvo_objects $<TARGET_OBJECTS:kalvo_api> $<TARGET_OBJECTS:kalvo_format>)
add_library(kalvo_shared SHARED ${kalvo_objects})
add_library(kalvo_static STATIC ${kalvo_objects})
foreach(target kalvo_shared kalvo_static)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kalvo LINKER_LANGUAGE CXX)
endforeach()
set_target_properties(kalvo_shared PROPERTIES
  EXPORT_NAME kalvo
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
set_target_properties(kalvo_static PROPERTIES EXPORT_NAME kalvo_static)
# Users of the installed static library link the C++ runtime that it uses,
# also from a C program that a C compiler links. In this tree CMake links
# its users with the C++ compiler, which brings the runtime: an explicit
# -lstdc++ there would make the programs' -static-libstdc++ link the shared
# one.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_link_libraries(kalvo_static INTERFACE $<INSTALL_INTERFACE:stdc++>
                        $<INSTALL_INTERFACE:$<$<NOT:$<PLATFORM_ID:Windows>>:m>>)
endif()
# Users of the static library on Windows do not import its functions.
target_compile_definitions(kalvo_static INTERFACE $<$<PLATFORM_ID:Windows>:KALVO_STATIC>)

if(WIN32)
  # kalvo-1.dll, named for its major version as the soname is, with libkalvo.dll.a;
  # it carries its C++ runtime so that it needs no MinGW DLL beside it.
  set_target_properties(kalvo_shared PROPERTIES
    PREFIX ""
    IMPORT_PREFIX lib
    RUNTIME_OUTPUT_NAME kalvo-${PROJECT_VERSION_MAJOR})
  # No link time in its export table: the same sources give the same DLL.
  target_link_options(kalvo_shared PRIVATE -static -static-libgcc -static-libstdc++
                      -Wl,--no-insert-timestamp)
elseif(NOT APPLE)
  set(kalvo_map ${CMAKE_CURRENT_SOURCE_DIR}/kalvo.map)
  target_link_options(kalvo_shared PRIVATE -Wl,--version-script=${kalvo_map})
  # Every symbol is found at link time; but under clang's sanitizers the
  # runtime comes with the program, not with the library.
  if(NOT KALVO_SANITIZE AND NOT KALVO_FUZZ AND NOT KALVO_TSAN)
    target_link_options(kalvo_shared PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(kalvo_shared PROPERTIES LINK_DEPENDS ${kalvo_map})
endif()
# The programs stay statically linked; the public library is built with them.

# A Release build's programs inline the API's small functions (kalvo_next
# and the accessors of a variable, called for every variable) through
# link-time optimisation, as kalvo-export's own units are. The objects are
# fat: they carry machine code beside the optimiser's form, so libkalvo.a
# and libkalvo.so link as ever wherever that form is not used.
include(CheckIPOSupported)
check_ipo_supported(RESULT kalvo_ipo OUTPUT kalvo_ipo_output LANGUAGES CXX)
if(kalvo_ipo AND CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(target kalvo_api kalvo_format)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
    target_compile_options(${target} PRIVATE -ffat-lto-objects)
  endforeach()
endif()
