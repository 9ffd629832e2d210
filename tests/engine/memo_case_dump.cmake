# A FoxPro table t.dbf whose memo file is written in lower case, t.fpt, the
# usual spelling on Linux: tabulor-dump --memo prints its memo texts, with
# no list and with the settings' default list "D:E", exactly as it prints
# those of the sample demo.dbf with its demo.FPT (the same bytes).
#   cmake -DDUMP=<tabulor-dump> -DEXAMPLES=<examples dir> -DSCRATCH=<folder>
#         -P memo_case_dump.cmake
set(ENV{TZ} UTC)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(COPY_FILE ${EXAMPLES}/demo.dbf ${SCRATCH}/t.dbf)
file(COPY_FILE ${EXAMPLES}/demo.FPT ${SCRATCH}/t.fpt)
execute_process(COMMAND ${DUMP} --memo demo.dbf WORKING_DIRECTORY ${EXAMPLES}
                OUTPUT_VARIABLE expected RESULT_VARIABLE rc)
string(FIND "${expected}" "\n  memo NOTES #8: Asked for the spring catalogue." at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the sample demo.dbf dumps no memo texts (exit ${rc}):\n${expected}")
endif()
foreach(list "" "D:E")
  set(args --memo)
  if(list)
    list(APPEND args --memext ${list})
  endif()
  execute_process(COMMAND ${DUMP} ${args} t.dbf WORKING_DIRECTORY ${SCRATCH}
                  OUTPUT_VARIABLE actual ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT actual STREQUAL expected)
    file(WRITE ${SCRATCH}/actual.txt "${actual}${err}exit ${rc}\n")
    message(FATAL_ERROR "tabulor-dump ${args} t.dbf beside t.fpt differs from demo.dbf's dump; "
                        "see ${SCRATCH}/actual.txt")
  endif()
endforeach()
