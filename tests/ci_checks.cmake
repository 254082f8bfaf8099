# Checks that CI once wrote in shell, as tests: included from tests/CMakeLists.txt.
#  - vector_decoder_linked (label tool): the tool contains the vector decoder
#    exactly when QEBPL_VECTOR_DECODER is on;
#  - package_build, package_contents, package_lintian (label package): the
#    Debian package of this build, made with cpack in a scratch directory,
#    holds both programs and both gzipped pages, and lintian finds in it no
#    error, no warning and no hardening- tag of what the build applies;
#  - package_fresh_build (label fresh-package): the package target of a
#    build configured from nothing without the tests makes the package;
#  - without_gtest (label without-gtest): make run and make test with
#    PRESET=without-gtest in a scratch directory, as a machine without
#    GoogleTest builds.
# The tests that need a program the machine may lack (nm, dpkg-deb, lintian)
# are skipped without it.
find_program(QEBPL_BASH bash REQUIRED)

# The vector decoder exists on x86 only; elsewhere the line decoder's call of
# it is a stub that the optimiser may inline away.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  set(vectorNm nm)
  if(CMAKE_NM)
    set(vectorNm ${CMAKE_NM})
  endif()
  if(QEBPL_VECTOR_DECODER)
    set(vectorDecoder ON)
  else()
    set(vectorDecoder OFF)
  endif()
  add_test(NAME vector_decoder_linked
           COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/vector_decoder_test.sh ${vectorNm}
                   $<TARGET_FILE:QEBPLList> ${vectorDecoder})
  set_tests_properties(vector_decoder_linked PROPERTIES LABELS tool SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()

# The package is made once, by package_build, and checked by the two others.
# lintian is given what the build applies of the hardening, as the test of
# the programs is (tests/hardening.cmake): clang++ builds show no checked
# variant of the C library's functions, so lintian's tag of missing fortified
# functions is expected of them.
set(packageDir ${CMAKE_CURRENT_BINARY_DIR}/package)
set(packageHardening)
if(QEBPL_HARDENING)
  set(packageHardening ${QEBPL_HARDENING_APPLIED})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(FILTER packageHardening EXCLUDE REGEX "fortify")
  endif()
endif()
string(JOIN "," packageHardening ${packageHardening})
set(packageTest ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/package_test.sh)
add_test(NAME package_build
         COMMAND ${packageTest} build ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}/CPackConfig.cmake
                 ${packageDir})
add_test(NAME package_contents COMMAND ${packageTest} contents ${packageDir})
add_test(NAME package_lintian COMMAND ${packageTest} lintian ${packageDir} "${packageHardening}")
set_tests_properties(package_build PROPERTIES LABELS package FIXTURES_SETUP debian_package TIMEOUT 120)
set_tests_properties(package_contents package_lintian PROPERTIES
                     LABELS package FIXTURES_REQUIRED debian_package SKIP_RETURN_CODE 77 TIMEOUT 120)
if(QEBPL_PYTHON_MODULE)
  set_tests_properties(package_contents PROPERTIES ENVIRONMENT "QEBPL_PLOVEX=${plovexPackagedFiles}")
endif()

# The package target of a build configured from nothing without the tests
# builds what the package needs and makes it; its scratch directory is kept,
# as the one below. Like that one it checks the CMake files, not this build:
# the sanitizer and Release presets leave it out (label fresh-package).
add_test(NAME package_fresh_build
         COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/package_fresh_test.sh ${CMAKE_COMMAND}
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/package-fresh
                 ${CMAKE_CXX_COMPILER})
set_tests_properties(package_fresh_build PROPERTIES LABELS fresh-package TIMEOUT 600)

# The build without GoogleTest keeps its scratch directory in this build's
# tree, so that it is configured and built from nothing only the first time.
# It checks the Makefile and the preset without-gtest, whatever the build that
# runs it; CI runs it in the default build only.
add_test(NAME without_gtest
         COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/without_gtest_test.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/without-gtest ${CMAKE_CXX_COMPILER}
                 $<TARGET_FILE:QEBPLList> ${PROJECT_BINARY_DIR}/examples/sample.wf)
set_tests_properties(without_gtest PROPERTIES LABELS without-gtest TIMEOUT 600)
