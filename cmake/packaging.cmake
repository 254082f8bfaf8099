# Installation and the Debian package of QEBPLList.
# Included at the end of the top-level CMakeLists.txt, after the targets of
# QEBPL_INSTALLED_TOOLS exist. Each of those tools is installed with its manual
# page doc/NAME.1; the test programs and the benchmark stay in the build tree.
#
# Components:
#  - tools: the programs, in the installation and in the package;
#  - manual: the pages, their footers showing the project's version, in the
#    installation only;
#  - data: the magic(5) entry, the MIME type and the bash completions
#    (cmake/recognition.cmake), in the installation and in the package;
#  - python: the module plovex (src/python), where it is built, in the
#    installation, where the interpreter finds it for the prefix;
#  - debian: the pages gzipped (naming the paths under /usr), the copyright
#    file, changelog.Debian.gz, the lintian overrides and, where it is built,
#    the module plovex where python3 finds it under /usr, in the package only
#    (EXCLUDE_FROM_ALL: `cmake --install` leaves it out); gzipped when it is
#    installed, so that cpack builds nothing of its own.

include(GNUInstallDirs)

set(QEBPL_DEB_MAINTAINER "QEBPLList developers <qebpllist@example.org>" CACHE STRING
    "Maintainer of the Debian package, as NAME <ADDRESS>")

set(debianDir ${PROJECT_BINARY_DIR}/packaging)
set(debianDocDir ${CMAKE_INSTALL_DATAROOTDIR}/doc/qebpllist)
file(MAKE_DIRECTORY ${debianDir})

install(TARGETS ${QEBPL_INSTALLED_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT tools)

# The package installs under /usr, whatever prefix the build is configured
# for; its pages name the paths there.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Configures doc/TOOL.1 into `page`: its footer the project's version, its
# paths those under `prefix` (the DATADIR and DATAROOTDIR of GNUInstallDirs).
function(qebpl_configure_page tool page prefix)
  foreach(dir DATADIR DATAROOTDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(CMAKE_INSTALL_FULL_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(CMAKE_INSTALL_FULL_${dir} "${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/doc/${tool}.1 ${page} @ONLY)
endfunction()

# gzip -9n: the most compression and no name or time stamp in the header, so
# the same file always gives the same bytes. The package's gzipped files are
# made when its component is installed, so that cpack needs no target of its
# own: only the programs and the recognition files built.
find_program(QEBPL_GZIP gzip)
function(qebpl_install_gzipped source gzipped destination)
  install(CODE "execute_process(COMMAND \"${QEBPL_GZIP}\" -9nc \"${source}\"
                               OUTPUT_FILE \"${gzipped}\" COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${gzipped} DESTINATION ${destination} COMPONENT debian EXCLUDE_FROM_ALL)
endfunction()

foreach(tool IN LISTS QEBPL_INSTALLED_TOOLS)
  # The page of the installation, naming the paths under the configured
  # prefix; the package's own, naming those under /usr.
  set(page ${PROJECT_BINARY_DIR}/doc/${tool}.1)
  qebpl_configure_page(${tool} ${page} "${CMAKE_INSTALL_PREFIX}")
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
  if(QEBPL_GZIP)
    qebpl_configure_page(${tool} ${debianDir}/${tool}.1 "${CPACK_PACKAGING_INSTALL_PREFIX}")
    qebpl_install_gzipped(${debianDir}/${tool}.1 ${debianDir}/${tool}.1.gz
                          ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# The copyright file in the machine-readable format, its licence paragraph the
# permission notice of LICENSE: each line indented by one blank, an empty line
# written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenseText)
string(FIND "${licenseText}" "Permission is hereby granted" permissionAt)
string(SUBSTRING "${licenseText}" ${permissionAt} -1 QEBPL_LICENSE_PARAGRAPH)
string(STRIP "${QEBPL_LICENSE_PARAGRAPH}" QEBPL_LICENSE_PARAGRAPH)
string(REPLACE "\n\n" "\n.\n" QEBPL_LICENSE_PARAGRAPH "${QEBPL_LICENSE_PARAGRAPH}")
string(REPLACE "\n" "\n " QEBPL_LICENSE_PARAGRAPH "${QEBPL_LICENSE_PARAGRAPH}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${debianDir}/copyright @ONLY)
install(FILES ${debianDir}/copyright DESTINATION ${debianDocDir} COMPONENT debian
        EXCLUDE_FROM_ALL)

# The tags that lintian is told to pass over, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME qebpllist
        COMPONENT debian EXCLUDE_FROM_ALL)

# The package's version is the one its changelog names last: the project's
# version and a Debian revision.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian)
file(STRINGS ${changelog} changelogTop LIMIT_COUNT 1)
if(NOT changelogTop MATCHES "^qebpllist \\(([^-)]+)-([^)]+)\\)")
  message(FATAL_ERROR "${changelog} does not begin with qebpllist (VERSION-REVISION)")
endif()
set(QEBPL_DEB_REVISION ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "${changelog} names version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
if(QEBPL_GZIP)
  qebpl_install_gzipped(${changelog} ${debianDir}/changelog.Debian.gz ${debianDocDir})
else()
  message(STATUS "gzip was not found: the Debian package would lack its pages and changelog")
endif()

# cpack -G DEB in the build directory makes the package, from the tools and
# the debian component.
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};tools;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};data;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGE_NAME qebpllist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QEBPL_DEB_REVISION})
set(CPACK_PACKAGE_VENDOR "QEBPLList developers")
set(CPACK_PACKAGE_CONTACT "${QEBPL_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QEBPL_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lists, builds, describes, checks and salvages PLOVEX workfiles")
# The long description, in lines that fit the control file's 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "QEBPLList prints the lines of a workfile of PLOVEX, the line editor of\n"
    "a CDC mainframe with 60-bit words, with their sequence numbers in one\n"
    "of three styles. The workfile is a copy of the editor's disk file in\n"
    "which every 60-bit word is stored as 8 bytes, least significant byte\n"
    "first. A debug level adds dumps of the master index, the subindexes\n"
    "and the raw words of the text blocks.\n"
    "mkworkfile builds a workfile from a readable description, and\n"
    "describes any file, healthy or damaged, as a description that builds\n"
    "the same bytes again: a damaged workfile is repaired by editing its\n"
    "description. mkworkfile -check says which files of an archive are\n"
    "damaged, and how; mkworkfile -salvage gives a workfile whose index is\n"
    "lost a new index over every text block that survives.")
if(QEBPL_PYTHON_MODULE)
  # The module is built for one version of python3, which the package then
  # depends on.
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n"
      "The Python module plovex gives the same answers from Python.")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QEBPL_PYTHON_DEPENDS}")
endif()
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

# The library dependencies (libc) are found by dpkg-shlibdeps where it exists;
# without it the package declares none.
find_program(QEBPL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QEBPL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
