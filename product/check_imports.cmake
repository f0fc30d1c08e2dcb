# Checks that the product's programs need exactly the run-time DLLs that
# travel with them: every DLL that they load, directly or through one of
# those, is one of them or a DLL of Windows itself, and each of them is
# loaded. None of these files carries debug information.
#
#   cmake -DOBJDUMP=... -DPROGRAMS=a.exe;b.exe -DLIBRARIES=x.dll;y.dll -P check_imports.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/pe_file.cmake)

set(windows_dlls kernel32.dll user32.dll gdi32.dll msvcrt.dll)

set(carried_names)
foreach(library IN LISTS LIBRARIES)
  get_filename_component(name "${library}" NAME)
  string(TOLOWER "${name}" name)
  list(APPEND carried_names "${name}")
endforeach()

set(pending ${PROGRAMS})
set(seen)
set(loaded)
while(pending)
  list(POP_FRONT pending file)
  list(APPEND seen "${file}")
  pe_imports("${file}" imports)
  foreach(name IN LISTS imports)
    if(name IN_LIST windows_dlls)
      continue()
    endif()
    list(FIND carried_names "${name}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${file} needs ${name}, which is neither carried nor part of Windows")
    endif()
    list(APPEND loaded "${name}")
    list(GET LIBRARIES ${at} library)
    if(NOT library IN_LIST seen AND NOT library IN_LIST pending)
      list(APPEND pending "${library}")
    endif()
  endforeach()
endwhile()

foreach(name IN LISTS carried_names)
  if(NOT name IN_LIST loaded)
    message(FATAL_ERROR "${name} is carried, but no program loads it")
  endif()
endforeach()

foreach(file IN LISTS PROGRAMS LIBRARIES)
  pe_debug_section("${file}" debug)
  if(debug)
    message(FATAL_ERROR "${file} carries debug information (${debug}): strip it")
  endif()
endforeach()
