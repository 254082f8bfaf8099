# The hardening of the built programs, included from tests/CMakeLists.txt:
# with QEBPL_HARDENING, readelf checks that each program of
# QEBPL_INSTALLED_TOOLS shows what cmake/hardening.cmake applied to this build
# (QEBPL_HARDENING_APPLIED).
#
# _FORTIFY_SOURCE is checked in the g++ builds only. It leaves a trace in a
# program only where a call is replaced by its checked variant (__NAME_chk).
# For the string and memory functions both compilers keep the plain call
# wherever the buffer's size cannot be seen, which in these programs is every
# call; g++ replaces the printf family, but the C library's headers give
# clang++ no checked printf family in C++, so a clang++ build shows none.
if(NOT QEBPL_HARDENING OR NOT QEBPL_HARDENING_APPLIED)
  return()
endif()
find_program(QEBPL_BASH bash REQUIRED)

set(hardeningChecks ${QEBPL_HARDENING_APPLIED})
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(FILTER hardeningChecks EXCLUDE REGEX "fortify")
endif()
string(JOIN "," hardeningChecks ${hardeningChecks})

set(hardenedPrograms)
foreach(tool IN LISTS QEBPL_INSTALLED_TOOLS)
  list(APPEND hardenedPrograms $<TARGET_FILE:${tool}>)
endforeach()

add_test(NAME hardened_programs
         COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/hardening_test.sh ${QEBPL_READELF}
                 "${hardeningChecks}" ${hardenedPrograms})
set_tests_properties(hardened_programs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
