# Fails when PROGRAM imports a DLL outside ALLOWED (lower-case names).
#
#   cmake -DOBJDUMP=... -DPROGRAM=a.exe "-DALLOWED=kernel32.dll;user32.dll" [-DWHY=...] -P check_imports.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)

pe_imports("${PROGRAM}" imports)
foreach(name IN LISTS imports)
  if(NOT name IN_LIST ALLOWED)
    message(FATAL_ERROR "${PROGRAM} imports ${name}, which it may not: ${WHY}")
  endif()
endforeach()
