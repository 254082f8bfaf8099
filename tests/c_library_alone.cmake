# The lister links to the C library alone (CMakeLists.txt: no exceptions,
# --as-needed), included from tests/CMakeLists.txt. The sanitizers and the
# fuzzing build bring their own runtime libraries, so those builds skip it.
if(QEBPL_SANITIZE OR QEBPL_FUZZ)
  return()
endif()
find_program(QEBPL_BASH bash REQUIRED)

set(librariesReadelf readelf)
if(CMAKE_READELF)
  set(librariesReadelf ${CMAKE_READELF})
endif()

add_test(NAME lister_needs_c_library_alone
         COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/c_library_alone_test.sh ${librariesReadelf}
                 $<TARGET_FILE:QEBPLList>)
set_tests_properties(lister_needs_c_library_alone PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
