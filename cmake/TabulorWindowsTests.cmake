# Windows test programs, run under wine by CTest when cross-building:
#
#   tabulor_add_windows_test(<target> [ARGS <arguments>...])
#
# registers <target> as the test of the same name. Each run goes through
# scripts/wine-run.sh (the cross toolchain's emulator), which gives wine a
# pseudo-terminal so the program has a working console, with WINEDEBUG=-all
# and the private prefix ${CMAKE_BINARY_DIR}/wineprefix (made once by
# scripts/test-all.sh, or by the first wine-run.sh). On a native build the
# call does nothing, so folders may call it unconditionally. GoogleTest
# programs print only their failures and summary (GTEST_BRIEF=1): wine's
# console costs milliseconds a line.
#
# The target `windows_tests` builds every registered program and the DLL; the
# Windows leg of scripts/test-all.sh builds that target and runs
# `ctest -L windows`, so targets that do not build for Windows stay out of it.
if(WIN32)
  add_custom_target(windows_tests)
endif()

function(tabulor_add_windows_test target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 WT "" "" "ARGS")
  add_test(NAME ${target} COMMAND ${target} ${WT_ARGS})
  set_tests_properties(${target} PROPERTIES
    LABELS windows
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;GTEST_BRIEF=1")
  add_dependencies(windows_tests ${target})
endfunction()
