# The module's pytest tests, one CTest test per file. They import the built
# module (PYTHONPATH), and compare with kalvo-export's records for files that
# make_examples and make_sweep write. Without pytest they are left out and
# missing_package.python3-pytest fails; without pandas test_frame.py and
# test_frames.py are, without Dask test_dask.py.
# pytest exits 5 when it collected no test, which CTest counts as a failure.
execute_process(COMMAND ${KALVO_PYTHON} -c "import pytest"
                RESULT_VARIABLE kalvo_no_pytest OUTPUT_QUIET ERROR_QUIET)
if(kalvo_no_pytest)
  kalvo_missing_package(python3-pytest "the Python module's tests")
  return()
endif()
execute_process(COMMAND ${KALVO_PYTHON} -c "import pandas"
                RESULT_VARIABLE kalvo_no_pandas OUTPUT_QUIET ERROR_QUIET)
set(kalvo_python_tests api auto errors frame frames memory roundtrip values)
if(kalvo_no_pandas)
  kalvo_missing_package(python3-pandas "the Python module's read_frame tests")
  list(REMOVE_ITEM kalvo_python_tests frame frames)
endif()
execute_process(COMMAND ${KALVO_PYTHON} -c "import dask.dataframe, distributed"
                RESULT_VARIABLE kalvo_no_dask OUTPUT_QUIET ERROR_QUIET)
if(NOT kalvo_no_pandas AND NOT kalvo_no_dask)
  list(APPEND kalvo_python_tests dask)
elseif(NOT kalvo_no_pandas)
  kalvo_missing_package(python3-distributed "the Python module's kalvo.dask tests")
endif()
# In the sanitizer builds the module is instrumented and the interpreter is
# not: the sanitizer runtime is preloaded into it, and leaks are not looked
# for (the interpreter keeps its objects to the end on purpose).
set(kalvo_python_sanitize)
if(KALVO_SANITIZE OR KALVO_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(kalvo_asan_runtime libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
  else()
    set(kalvo_asan_runtime libasan.so)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${kalvo_asan_runtime}
                  OUTPUT_VARIABLE kalvo_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  # The C++ runtime too, before the interpreter (a C program) loads it late:
  # ASan finds the __cxa_throw it intercepts only in a library loaded first.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so.6
                  OUTPUT_VARIABLE kalvo_cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(kalvo_python_sanitize "LD_PRELOAD=set:${kalvo_asan_runtime}:${kalvo_cxx_runtime}"
      "ASAN_OPTIONS=string_append::detect_leaks=0")
endif()
foreach(test IN LISTS kalvo_python_tests)
  add_test(NAME python_module.${test}
    COMMAND ${KALVO_PYTHON} -m pytest -q -p no:cacheprovider -W error
            --rootdir=${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/test_${test}.py)
  set_tests_properties(python_module.${test} PROPERTIES TIMEOUT 300 ENVIRONMENT
    "PYTHONPATH=${PROJECT_BINARY_DIR}/python;PYTHONDONTWRITEBYTECODE=1;KALVO_EXPORT=$<TARGET_FILE:kalvo-export>;KALVO_MAKE_EXAMPLES=$<TARGET_FILE:make_examples>;KALVO_MAKE_SWEEP=$<TARGET_FILE:make_sweep>")
  if(kalvo_python_sanitize)
    set(modification ${kalvo_python_sanitize})
    if(test STREQUAL memory)
      # Freed blocks would stay in ASan's quarantine and count as peak RSS.
      list(APPEND modification
           "ASAN_OPTIONS=string_append::quarantine_size_mb=0:thread_local_quarantine_size_kb=0")
    endif()
    set_tests_properties(python_module.${test} PROPERTIES ENVIRONMENT_MODIFICATION "${modification}")
  endif()
endforeach()
