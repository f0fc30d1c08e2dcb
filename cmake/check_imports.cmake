# Fails when PROGRAM imports a DLL outside ALLOWED (lower-case names).
#
#   cmake -DOBJDUMP=... -DPROGRAM=a.exe "-DALLOWED=kernel32.dll;user32.dll" [-DWHY=...] -P check_imports.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p "${PROGRAM}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" name "${import}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST ALLOWED)
    message(FATAL_ERROR "${PROGRAM} imports ${name}, which it may not: ${WHY}")
  endif()
endforeach()
