# The tests of the Python module plovex (tests/python): pytest compares it
# with the programs, mypy --strict checks the tests against its stubs. Where
# the module is not built each says why in one line and is skipped.
if(QEBPL_PYTHON_MODULE)
  foreach(tool pytest mypy)
    add_test(NAME plovex_${tool}
             COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/python/run.sh ${tool}
                     ${QEBPL_PYTHON} ${PROJECT_BINARY_DIR})
    set_tests_properties(plovex_${tool} PROPERTIES LABELS "tool;python" TIMEOUT 300
                         SKIP_RETURN_CODE 77)
  endforeach()
  if(QEBPL_PYTHON_PRELOAD)
    set_tests_properties(plovex_pytest PROPERTIES ENVIRONMENT
                         "LD_PRELOAD=${QEBPL_PYTHON_PRELOAD};ASAN_OPTIONS=detect_leaks=0")
  endif()
else()
  add_test(NAME plovex_module COMMAND ${CMAKE_COMMAND} -E echo "${QEBPL_PYTHON_SKIPPED}")
  set_tests_properties(plovex_module PROPERTIES LABELS python SKIP_REGULAR_EXPRESSION "skipped")
endif()
