# The Windows archive holds Plugins/Tabulor/ with the DLL, the language and
# help files and the install readme, and nothing else.
#   cmake -DZIP=Tabulor.zip -P check_zip.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")
list(SORT entries)
set(expected Plugins/Tabulor/README-Windows.txt Plugins/Tabulor/Tabulor.dll
    Plugins/Tabulor/TabulorEng.hlf Plugins/Tabulor/TabulorEng.lng Plugins/Tabulor/TabulorRus.hlf
    Plugins/Tabulor/TabulorRus.lng)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the archive holds ${entries}, not ${expected}")
endif()
