# The tests of the Python module plovex (tests/python): pytest compares it
# with the programs, mypy --strict checks the tests against its stubs, and
# pip installs it from the checkout. Where
# the module is not built each says why in one line and is skipped.
if(QEBPL_PYTHON_MODULE)
  foreach(tool pytest mypy)
    add_test(NAME plovex_${tool}
             COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/python/run.sh ${tool}
                     ${QEBPL_PYTHON} ${PROJECT_BINARY_DIR})
    set_tests_properties(plovex_${tool} PROPERTIES LABELS "tool;python" TIMEOUT 300
                         SKIP_RETURN_CODE 77)
  endforeach()
  # pip installs the module from the checkout into a fresh virtual
  # environment of each interpreter found (tests/python/wheel_test.sh); it
  # builds the libraries anew for each, so the sanitizer and Release presets
  # leave it out (label wheel).
  add_test(NAME plovex_wheel
           COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/python/wheel_test.sh
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} $<TARGET_FILE:QEBPLList>
                   ${PROJECT_BINARY_DIR}/examples/sample.wf ${PROJECT_VERSION})
  set_tests_properties(plovex_wheel PROPERTIES LABELS "python;wheel" TIMEOUT 600
                       SKIP_RETURN_CODE 77)
  if(QEBPL_PYTHON_PRELOAD)
    set_tests_properties(plovex_pytest PROPERTIES ENVIRONMENT
                         "LD_PRELOAD=${QEBPL_PYTHON_PRELOAD};ASAN_OPTIONS=detect_leaks=0")
  endif()
else()
  add_test(NAME plovex_module COMMAND ${CMAKE_COMMAND} -E echo "${QEBPL_PYTHON_SKIPPED}")
  set_tests_properties(plovex_module PROPERTIES LABELS python SKIP_REGULAR_EXPRESSION "skipped")
endif()
