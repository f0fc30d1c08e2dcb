# Runs packtool on small listings in a scratch folder.
#   cmake -DPACKTOOL=... -DWORK=... -P packtool_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)
macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/abc" "ABC")
file(WRITE "${WORK}/five" "12345")
set(output "${WORK}/out.bin")

function(hex_of path result)
  set(hex "(no file)")
  if(EXISTS "${path}")
    file(READ "${path}" hex HEX)
  endif()
  set(${result} "${hex}" PARENT_SCOPE)
endfunction()

# Good listings give the writer's bytes exactly.
set(header_start "35333145393832303446383534324630")
set(good_listings "a\t${WORK}/abc\n" "a\t${WORK}/abc\nb\t${WORK}/five\n")
set(good_bytes
  "${header_start}01000000240000000000000014000000000000006100000000000000000000000300000000000000414243"
  "${header_start}020000002400000000000000280000000000000061000000000000000000000003000000000000006200000003000000000000000500000000000000\
4142433132333435")
foreach(i RANGE 1)
  list(GET good_listings ${i} listing)
  list(GET good_bytes ${i} expected)
  file(WRITE "${WORK}/listing" "${listing}")
  file(REMOVE "${output}")
  execute_process(COMMAND "${PACKTOOL}" build "${WORK}/listing" "${output}" RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    fail("good listing ${i}: packtool failed (${status}): ${error}")
    continue()
  endif()
  hex_of("${output}" actual)
  if(NOT actual STREQUAL expected)
    fail("good listing ${i}:\n  expected ${expected}\n  actual   ${actual}")
  endif()
endforeach()

# A listing that cannot make the package fails and leaves the old output.
string(ASCII 195 40 not_utf8)
set(bad_cases
  "no tab|a${WORK}/abc\n"
  "empty name|\t${WORK}/abc\n"
  "empty path|a\t\n"
  "missing file|a\t${WORK}/missing\n"
  "name not UTF-8|${not_utf8}\t${WORK}/abc\n"
  "no entry|\n")
foreach(case IN LISTS bad_cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} what)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${case}" ${after} -1 listing)
  file(WRITE "${WORK}/listing" "${listing}")
  file(WRITE "${output}" "old")
  execute_process(COMMAND "${PACKTOOL}" build "${WORK}/listing" "${output}" RESULT_VARIABLE status ERROR_QUIET)
  set(kept "(removed)")
  if(EXISTS "${output}")
    file(READ "${output}" kept)
  endif()
  if(status EQUAL 0 OR NOT kept STREQUAL "old")
    fail("${what}: expected a failure that keeps the old output; status ${status}, output '${kept}'")
  endif()
endforeach()

# contains: the package whole, within the allowed extra bytes.
file(WRITE "${WORK}/listing" "a\t${WORK}/abc\nb\t${WORK}/five\n")
execute_process(COMMAND "${PACKTOOL}" build "${WORK}/listing" "${output}" RESULT_VARIABLE status)
hex_of("${output}" package_hex)
string(LENGTH "${package_hex}" package_hex_length)
math(EXPR cut_length "${package_hex_length} - 2")
string(SUBSTRING "${package_hex}" 0 ${cut_length} cut_hex)
set(contains_cases
  # name | hex of the file | allowed extra | expected status 0 (holds) or 1
  "alone|${package_hex}|0|0"
  "with 4 bytes around|AABB${package_hex}CCDD|4|0"
  "more around than allowed|AABB${package_hex}CCDD|3|1"
  "last byte missing|AABB${cut_hex}|100|1"
  "one byte changed|${cut_hex}00|100|1")
foreach(case IN LISTS contains_cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 hex)
  list(GET case 2 extra)
  list(GET case 3 expected)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  # CMake cannot write arbitrary bytes; printf can.
  execute_process(COMMAND printf "${escaped}" OUTPUT_FILE "${WORK}/holder" RESULT_VARIABLE status)
  execute_process(COMMAND "${PACKTOOL}" contains "${WORK}/holder" "${output}" ${extra}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL expected)
    fail("contains, ${what}: status ${status}, expected ${expected}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} packtool case(s) failed")
endif()
