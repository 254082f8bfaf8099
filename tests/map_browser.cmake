# The pages of mkworkfile -map in headless Chromium (tests/map_browser_test.py):
# the example and damaged copies of it are drawn, their DOM holds every part
# with its tooltip, and they ask for nothing over the network. Skipped with one
# line where no Chromium is found.
find_program(QEBPL_PYTHON3 python3)
if(QEBPL_PYTHON3)
  add_test(NAME map_browser
           COMMAND ${QEBPL_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/map_browser_test.py
                   $<TARGET_FILE:mkworkfile> ${CMAKE_CURRENT_BINARY_DIR}/map_browser
                   ${CMAKE_BINARY_DIR}/examples/sample.wf)
  set_tests_properties(map_browser PROPERTIES LABELS "tool;browser" TIMEOUT 300
                       SKIP_RETURN_CODE 77)
else()
  add_test(NAME map_browser COMMAND ${CMAKE_COMMAND} -E echo
           "no python3: the pages of mkworkfile -map are not opened in a browser (skipped)")
  set_tests_properties(map_browser PROPERTIES LABELS "tool;browser"
                       SKIP_REGULAR_EXPRESSION "skipped")
endif()
