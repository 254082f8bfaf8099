# Registers the test of the installed tree: included from tests/CMakeLists.txt.
# It installs the whole build tree into a temporary prefix and checks that the
# prefix holds the programs of QEBPL_INSTALLED_TOOLS, their manual pages and
# bash completions, the magic(5) entry and the MIME type, and nothing else.
include(GNUInstallDirs)
find_program(QEBPL_BASH bash REQUIRED)

set(builtTools)
foreach(tool IN LISTS QEBPL_INSTALLED_TOOLS)
  list(APPEND builtTools $<TARGET_FILE:${tool}>)
endforeach()

add_test(NAME install_tree
         COMMAND ${QEBPL_BASH} ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}
                 ${CMAKE_INSTALL_DATAROOTDIR} ${builtTools})
set_tests_properties(install_tree PROPERTIES LABELS install TIMEOUT 120)
# Where the Python module is built: its files, relative to the prefix, in the
# installation (QEBPL_PLOVEX) and in the Debian package, under /usr
# (plovexPackagedFiles, which the check of the package's contents names).
if(QEBPL_PYTHON_MODULE)
  set(plovexFiles)
  set(plovexPackagedFiles)
  foreach(file __init__.py __init__.pyi py.typed $<TARGET_FILE_NAME:_plovex>)
    list(APPEND plovexFiles ${QEBPL_PYTHON_SITE_DIR}/plovex/${file})
    list(APPEND plovexPackagedFiles ${QEBPL_PYTHON_PACKAGE_DIR}/plovex/${file})
  endforeach()
  list(JOIN plovexFiles " " plovexFiles)
  list(JOIN plovexPackagedFiles " " plovexPackagedFiles)
  set_tests_properties(install_tree PROPERTIES ENVIRONMENT
                       "QEBPL_PLOVEX=${plovexFiles};QEBPL_PYTHON=${QEBPL_PYTHON};QEBPL_PYTHON_PRELOAD=${QEBPL_PYTHON_PRELOAD};QEBPL_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}")
endif()
