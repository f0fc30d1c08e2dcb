# Fails when PROGRAM keeps a debug section or any symbol (NumberOfSymbols of
# its COFF file header is not 0): what Windows never reads is not shipped.
#
#   cmake -DOBJDUMP=... -DPROGRAM=a.exe -P check_stripped.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)

pe_debug_section("${PROGRAM}" debug)
if(debug)
  message(FATAL_ERROR "${PROGRAM} keeps the debug section ${debug}: strip it")
endif()

# The little-endian 32-bit number at OFFSET of PROGRAM.
function(read_u32 offset out)
  file(READ "${PROGRAM}" hex OFFSET ${offset} LIMIT 4 HEX)
  if(NOT hex MATCHES "^(..)(..)(..)(..)$")
    message(FATAL_ERROR "${PROGRAM} ends before byte ${offset} + 4")
  endif()
  math(EXPR value "0x${CMAKE_MATCH_4}${CMAKE_MATCH_3}${CMAKE_MATCH_2}${CMAKE_MATCH_1}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The DOS header's e_lfanew names the "PE\0\0" signature, which the COFF file
# header follows; its NumberOfSymbols lies 12 bytes in.
read_u32(60 pe_at)
read_u32(${pe_at} signature)
if(NOT signature EQUAL 17744)
  message(FATAL_ERROR "${PROGRAM} has no PE signature at byte ${pe_at}")
endif()
math(EXPR symbols_at "${pe_at} + 4 + 12")
read_u32(${symbols_at} symbols)
if(NOT symbols EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} keeps ${symbols} symbol table records: strip it")
endif()
