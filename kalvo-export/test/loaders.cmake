# Loader checks: kalvo-export's output loaded into the real parsers and
# databases (Python's json and csv, sqlite3, PostgreSQL, MariaDB), every value checked
# against what the fixture files store. Each check exits 77 (skipped) when a
# tool it needs is missing; KALVO_REQUIRE_LOADERS=1 in the environment, as CI
# sets it, makes that a failure.
# Debian's interpreter first, which imports Debian's packages (pandas): the
# python3 on PATH may be another one.
find_program(KALVO_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KALVO_PYTHON3 NAMES python3)
set(kalvo_loaders ${CMAKE_CURRENT_LIST_DIR}/loaders/export_loaders.py)
# A cross build's kalvo-export runs through its emulator.
set(kalvo_loaders_launcher)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(kalvo_loaders_launcher --launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
foreach(check json jsonl csv sqlite postgres bytes)
  set(name kalvo_export_loaders.${check})
  if(KALVO_PYTHON3)
    add_test(NAME ${name}
      COMMAND ${KALVO_PYTHON3} ${kalvo_loaders} --binary $<TARGET_FILE:kalvo-export>
              ${kalvo_loaders_launcher} ${check})
  else()
    add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/loaders/no_python.sh)
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()
# The SQL in bulk (long texts in sqlite3; PostgreSQL's load time of 1M rows of
# --sql-dialect=postgresql by psql -f against \copy) and in MariaDB.
foreach(check batches mariadb)
  set(name kalvo_export_loaders.${check})
  if(KALVO_PYTHON3)
    add_test(NAME ${name}
      COMMAND ${KALVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/loaders/sql_loads.py
              --binary $<TARGET_FILE:kalvo-export> ${kalvo_loaders_launcher} ${check})
  else()
    add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/loaders/no_python.sh)
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()
# kalvo-import on the same fixture files: --raw's exact round trip, and its
# extra fields unseen by the consumers that skip what they do not know.
if(TARGET kalvo-import)
  foreach(check roundtrip unknown pandas)
    set(name kalvo_import_loaders.${check})
    if(KALVO_PYTHON3)
      add_test(NAME ${name}
        COMMAND ${KALVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/loaders/import_roundtrip.py
                --export $<TARGET_FILE:kalvo-export> --import $<TARGET_FILE:kalvo-import>
                ${kalvo_loaders_launcher} ${check})
    else()
      add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/loaders/no_python.sh)
    endif()
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  endforeach()
endif()
