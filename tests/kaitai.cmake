# The agreement of the Kaitai Struct description formats/plovex_workfile.ksy
# with the library (label kaitai): the parser that the pinned compiler
# generates from it, run with Debian's runtime, against the module plovex on
# every workfile at hand (tests/kaitai/run.sh). Without node, the compiler's
# npm packages or the runtime it says in one line what is missing and is
# skipped; so it is where the module is not built.
if(QEBPL_PYTHON_MODULE)
  add_test(NAME kaitai_agreement
           COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/kaitai/run.sh ${QEBPL_PYTHON}
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(kaitai_agreement PROPERTIES LABELS kaitai TIMEOUT 300
                       SKIP_RETURN_CODE 77)
  # The sanitizers' runtimes are loaded into the interpreter alone, not
  # into node.
  if(QEBPL_PYTHON_PRELOAD)
    set_tests_properties(kaitai_agreement PROPERTIES ENVIRONMENT
                         "PLOVEX_PRELOAD=${QEBPL_PYTHON_PRELOAD};ASAN_OPTIONS=detect_leaks=0")
  endif()
else()
  add_test(NAME kaitai_agreement COMMAND ${CMAKE_COMMAND} -E echo
                                         "kaitai: skipped: ${QEBPL_PYTHON_SKIPPED}")
  set_tests_properties(kaitai_agreement PROPERTIES LABELS kaitai SKIP_REGULAR_EXPRESSION "skipped")
endif()
