# Checks that a built PemrixSetup.exe carries a manifest that asks for the
# user's own rights.
#
#   cmake -DWRESTOOL=... -DPROGRAM=PemrixSetup.exe -P check_manifest.cmake

cmake_minimum_required(VERSION 3.25)

# Resource type 24 (manifest), id 1: the manifest of the process.
execute_process(COMMAND ${WRESTOOL} --extract --raw --type=24 --name=1 "${PROGRAM}"
                OUTPUT_VARIABLE manifest RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR manifest STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} carries no manifest (resource type 24, id 1)")
endif()
set(expected
  "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
  "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"
  "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>"
  "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"
  "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>")
foreach(line IN LISTS expected)
  string(FIND "${manifest}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM}'s manifest lacks ${line}")
  endif()
endforeach()
