# Builds the workfile of one fuzz seed from its description:
#   cmake -DMKWORKFILE=... -DDESCRIPTION=... -DWORKFILE=... -P build_seed_workfile.cmake
# Some seeds are odd on purpose and make mkworkfile warn; their warnings are
# checked by a test (fuzz/corpus/NAME.warnings), not shown in the build log.
# A failure shows everything mkworkfile wrote.
execute_process(COMMAND ${MKWORKFILE} ${DESCRIPTION} ${WORKFILE}
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkworkfile ${DESCRIPTION} ${WORKFILE} failed (${status}):\n${messages}")
endif()
