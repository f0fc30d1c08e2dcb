# Fails unless PROGRAM's sections lie on page bounds in the file as in
# memory (file and section alignment 4096): the image, with the constant data
# in it, can then be mapped instead of read whole at start.
#
#   cmake -DOBJDUMP=... -DPROGRAM=a.exe -P check_page_aligned.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p "${PROGRAM}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
foreach(field SectionAlignment FileAlignment)
  if(NOT dump MATCHES "${field}[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} shows no ${field}")
  endif()
  math(EXPR alignment "0x${CMAKE_MATCH_1}")
  if(NOT alignment EQUAL 4096)
    message(FATAL_ERROR "${PROGRAM}'s ${field} is ${alignment}, expected 4096")
  endif()
endforeach()
