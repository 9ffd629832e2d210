# Runs tabulor-dump --memo on one table of examples/ and compares stdout,
# stderr and the exit code with the committed expected text; with
# UPDATE=1 it writes the expected text instead.
#   cmake -DDUMP=<tabulor-dump> -DEXAMPLES=<examples dir> -DTABLE=<relative path>
#         [-DUPDATE=1] -P check_dump.cmake
set(ENV{TZ} UTC)
execute_process(COMMAND ${DUMP} --memo ${TABLE} WORKING_DIRECTORY ${EXAMPLES}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(actual "${out}${err}exit ${rc}\n")
string(REGEX REPLACE "\\.dbf$" ".txt" name "${TABLE}")
set(expected_file ${EXAMPLES}/expected/${name})
if(UPDATE)
  get_filename_component(dir ${expected_file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${expected_file} "${actual}")
  return()
endif()
file(READ ${expected_file} expected)
if(NOT actual STREQUAL expected)
  string(REPLACE "/" "_" flat "${name}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/dump-${flat} "${actual}")
  message(FATAL_ERROR "tabulor-dump output of ${TABLE} differs from expected/${name}; "
                      "actual output in ${CMAKE_CURRENT_BINARY_DIR}/dump-${flat}")
endif()
