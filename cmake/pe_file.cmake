# What the project's build checks read out of a PE file, with the toolchain's
# objdump (the variable OBJDUMP).

# pe_imports(FILE OUT): the DLL names that FILE imports, in lower case.
function(pe_imports file out)
  execute_process(COMMAND ${OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${file} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  set(names)
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# pe_debug_section(FILE OUT): the name of a debug section that FILE keeps, ""
# when it keeps none.
function(pe_debug_section file out)
  execute_process(COMMAND ${OBJDUMP} -h "${file}" OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -h ${file} failed")
  endif()
  set(found "")
  if(sections MATCHES "[ \t](\\.debug_[A-Za-z_]+)")
    set(found "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
