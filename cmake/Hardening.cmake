# Hardening builds, included at the end of the top-level CMakeLists.txt.
#
#   KALVO_SANITIZE  every target of the project built and linked with
#                   AddressSanitizer and UndefinedBehaviorSanitizer; the first
#                   report ends the process.
#   KALVO_FUZZ      the libFuzzer targets in fuzz/ (clang only). Implies the
#                   sanitizers, and adds coverage instrumentation to every
#                   target so that the fuzzers see inside kalvo_core.
#   KALVO_TSAN      every target built and linked with ThreadSanitizer, for
#                   the tests that use the library from several threads.
#
# The flags are applied here, after every target exists, so that targets
# added anywhere in the tree get them without further edits.

option(KALVO_SANITIZE "Build everything with ASan and UBSan" OFF)
option(KALVO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(KALVO_TSAN "Build everything with ThreadSanitizer" OFF)

if(KALVO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KALVO_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}: "
                      "configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

if(KALVO_FUZZ)
  add_subdirectory(fuzz)
endif()

if(KALVO_SANITIZE OR KALVO_FUZZ)
  # float-cast-overflow is part of clang's "undefined" but not of gcc's.
  set(kalvo_sanitizers -fsanitize=address,undefined,float-cast-overflow)
  set(kalvo_sanitize_compile ${kalvo_sanitizers} -fno-sanitize-recover=all
      -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  if(KALVO_FUZZ)
    list(APPEND kalvo_sanitize_compile -fsanitize=fuzzer-no-link)
  endif()
elseif(KALVO_TSAN)
  set(kalvo_sanitizers -fsanitize=thread)
  set(kalvo_sanitize_compile ${kalvo_sanitizers} -fno-omit-frame-pointer)
endif()

if(kalvo_sanitizers)
  function(kalvo_collect_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
      kalvo_collect_targets("${sub}" sub_targets)
      list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
  endfunction()

  kalvo_collect_targets("${PROJECT_SOURCE_DIR}" kalvo_all_targets)
  foreach(target IN LISTS kalvo_all_targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE ${kalvo_sanitize_compile})
      target_link_options(${target} PRIVATE ${kalvo_sanitizers})
    endif()
  endforeach()
endif()
