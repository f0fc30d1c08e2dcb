# Checks what a built PemrixSetup.exe asks of Windows before its first line
# runs: it imports only Windows' KnownDLLs (every other library is bound at
# run time from the system folder, so a DLL beside the program is never
# loaded), it carries a manifest that asks for the user's own rights, and its
# sections lie on page bounds in the file as in memory, so that the image,
# the carried package with it, can be mapped instead of read.
#
#   cmake -DOBJDUMP=... -DWRESTOOL=... -DPROGRAM=PemrixSetup.exe -P check_setup_image.cmake

cmake_minimum_required(VERSION 3.25)

set(known_dlls kernel32.dll user32.dll gdi32.dll advapi32.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll
               msvcrt.dll)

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

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" name "${import}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST known_dlls)
    message(FATAL_ERROR "${PROGRAM} imports ${name}, which is not one of Windows' KnownDLLs: bind it at run time")
  endif()
endforeach()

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
