# simdjson compiled from its source, for a build whose target has no
# simdjson package (Debian builds libsimdjson-dev for its own architectures
# only, not for the MinGW-w64 cross build). KALVO_SIMDJSON_SOURCE is the
# unpacked source of Debian's simdjson 3 (.ci/simdjson_source.sh fetches
# it); its singleheader/ holds the amalgamated simdjson.h and simdjson.cpp,
# which become a static library in place of the package's
# simdjson::simdjson. The programs that link it carry it, so its licence
# (and Debian's copyright file, which names the parts of other origin) is
# installed beside them.
set(simdjson_dir ${KALVO_SIMDJSON_SOURCE})
set(simdjson_header ${simdjson_dir}/singleheader/simdjson.h)
if(NOT EXISTS ${simdjson_header} OR NOT EXISTS ${simdjson_dir}/singleheader/simdjson.cpp)
  message(FATAL_ERROR "KALVO_SIMDJSON_SOURCE=${simdjson_dir}: no singleheader/simdjson.h "
                      "and singleheader/simdjson.cpp there")
endif()
file(STRINGS ${simdjson_header} simdjson_version_line
     REGEX "^#define SIMDJSON_VERSION [0-9]" LIMIT_COUNT 1)
if(NOT simdjson_version_line MATCHES "SIMDJSON_VERSION (3\\.[0-9.]+)")
  message(FATAL_ERROR "${simdjson_header}: not simdjson 3 (${simdjson_version_line})")
endif()
message(STATUS "kalvo-import: simdjson ${CMAKE_MATCH_1} compiled from ${simdjson_dir}")

add_library(kalvo_simdjson STATIC ${simdjson_dir}/singleheader/simdjson.cpp)
# Its own warnings are not the project's to fix: no -Werror here, and the
# header is a system one for the code that includes it.
target_include_directories(kalvo_simdjson SYSTEM PUBLIC ${simdjson_dir}/singleheader)
target_compile_features(kalvo_simdjson PUBLIC cxx_std_17)
# The objects name the source as simdjson/..., wherever it was unpacked.
if(KALVO_HAVE_FILE_PREFIX_MAP)
  target_compile_options(kalvo_simdjson PUBLIC -ffile-prefix-map=${simdjson_dir}=simdjson)
endif()
add_library(simdjson::simdjson ALIAS kalvo_simdjson)

set(simdjson_licences ${simdjson_dir}/LICENSE)
if(EXISTS ${simdjson_dir}/debian/copyright)
  list(APPEND simdjson_licences ${simdjson_dir}/debian/copyright)
endif()
if(WIN32)
  set(simdjson_licence_dir licenses/simdjson)
else()
  set(simdjson_licence_dir ${CMAKE_INSTALL_DOCDIR}/simdjson)
endif()
install(FILES ${simdjson_licences} DESTINATION ${simdjson_licence_dir} COMPONENT kalvo)
