# Installation and the Debian package of QEBPLList.
# Included at the end of the top-level CMakeLists.txt, after the QEBPLList
# target exists. Only the tool and its manual page are installed: the test
# programs and the workfile builder stay in the build tree.

include(GNUInstallDirs)

install(TARGETS QEBPLList RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/QEBPLList.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB in the build directory makes the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qebpllist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QEBPLList developers")
set(CPACK_PACKAGE_CONTACT "QEBPLList developers <qebpllist@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lists the contents of a PLOVEX workfile")
# The long description, in lines that fit the control file's 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "QEBPLList prints the lines of a workfile of PLOVEX, the line editor of\n"
    "a CDC mainframe with 60-bit words, with their sequence numbers in one\n"
    "of three styles. The workfile is a copy of the editor's disk file in\n"
    "which every 60-bit word is stored as 8 bytes, least significant byte\n"
    "first. A debug level adds dumps of the master index, the subindexes\n"
    "and the raw words of the text blocks.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

# The package is built for the architecture of the machine that builds it.
find_program(QEBPL_DPKG dpkg)
if(QEBPL_DPKG)
  execute_process(
    COMMAND ${QEBPL_DPKG} --print-architecture
    OUTPUT_VARIABLE QEBPL_DEB_ARCHITECTURE
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE QEBPL_DPKG_RESULT)
  if(QEBPL_DPKG_RESULT EQUAL 0 AND QEBPL_DEB_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QEBPL_DEB_ARCHITECTURE})
  endif()
endif()

# The library dependencies (libc, libstdc++) are found by dpkg-shlibdeps where
# it exists; without it the package declares none.
find_program(QEBPL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QEBPL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
