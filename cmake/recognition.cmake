# The files by which the rest of the system knows a workfile and the two
# programs, included from the top-level CMakeLists.txt before the tests. All are installed in the
# component `data`, in the installation and in the package:
#  - share/qebpllist/plovex.magic, a magic(5) entry for file(1), and
#    share/mime/packages/qebpllist.xml, the shared-mime-info type
#    application/x-plovex-workfile: both written at build time by
#    plovex_recognition from the magic word of the format library
#    (target recognition_files);
#  - share/bash-completion/completions/QEBPLList and mkworkfile, from
#    packaging/completions/.

include(GNUInstallDirs)

add_executable(plovex_recognition ${PROJECT_SOURCE_DIR}/packaging/plovex_recognition.cpp)
target_link_libraries(plovex_recognition PRIVATE qebpl_format)

set(QEBPL_RECOGNITION_DIR ${PROJECT_BINARY_DIR}/packaging)
set(QEBPL_MAGIC_FILE ${QEBPL_RECOGNITION_DIR}/plovex.magic)
set(QEBPL_MIME_FILE ${QEBPL_RECOGNITION_DIR}/qebpllist.xml)
add_custom_command(
  OUTPUT ${QEBPL_MAGIC_FILE}
  COMMAND plovex_recognition magic ${QEBPL_MAGIC_FILE}
  DEPENDS plovex_recognition
  COMMENT "Writing the magic(5) entry of a workfile"
  VERBATIM)
add_custom_command(
  OUTPUT ${QEBPL_MIME_FILE}
  COMMAND plovex_recognition mime ${QEBPL_MIME_FILE}
  DEPENDS plovex_recognition
  COMMENT "Writing the shared-mime-info type of a workfile"
  VERBATIM)
add_custom_target(recognition_files ALL DEPENDS ${QEBPL_MAGIC_FILE} ${QEBPL_MIME_FILE})

install(FILES ${QEBPL_MAGIC_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/qebpllist
        COMPONENT data)
install(FILES ${QEBPL_MIME_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
        COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/QEBPLList
              ${PROJECT_SOURCE_DIR}/packaging/completions/mkworkfile
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT data)
