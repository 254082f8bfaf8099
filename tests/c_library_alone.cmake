# The programs that link to the C library alone, included from
# tests/CMakeLists.txt: mkworkfile where its C++ runtime is linked into it
# (cmake/cxx_runtime.cmake). The lister keeps lists of the parts it walks
# and links the C++ runtime as any C++ program does. The sanitizers and the fuzzing build bring their
# own runtime libraries, so those builds skip it.
if(QEBPL_SANITIZE OR QEBPL_FUZZ)
  return()
endif()
find_program(QEBPL_BASH bash REQUIRED)

if(NOT QEBPL_STATIC_CXX_RUNTIME_APPLIED)
  return()
endif()
set(alonePrograms $<TARGET_FILE:mkworkfile>)

add_test(NAME programs_need_c_library_alone
         COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/c_library_alone_test.sh ${QEBPL_READELF}
                 ${alonePrograms})
set_tests_properties(programs_need_c_library_alone PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
