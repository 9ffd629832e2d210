# Fuzz targets for everything that reads outside bytes.
#
#   tabulor_add_fuzzer(<name> SOURCES <files>... [LIBRARIES <libs>...]
#                      [CORPUS <folder>])
#
# The sources define  extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t).
# - Configured with -DTABULOR_FUZZ=ON and CXX=clang++: <name> is a libFuzzer
#   program (run `<build>/<name> <corpus folder>` to fuzz); its test replays
#   the corpus once (-runs=0).
# - Any other build: <name> is linked with our replay driver
#   (cmake/fuzz_replay_main.cpp), which feeds every file named on its command
#   line, or found in a folder named there, to LLVMFuzzerTestOneInput once, in
#   name order; its test `fuzz_replay.<name>` replays CORPUS, so the ordinary
#   test run (and the sanitizer build) re-checks every seed and every past
#   finding in seconds. Keep findings in the corpus folder as named files.
# The target `fuzzers` builds every fuzz program; their tests carry the label
# `fuzz` (the fuzz leg of scripts/test-all.sh builds and runs just those).
set(TABULOR_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)
add_custom_target(fuzzers)

function(tabulor_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "CORPUS" "SOURCES;LIBRARIES")
  if(TABULOR_FUZZ)
    add_executable(${name} ${FUZZ_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(replay_args -runs=0)
  else()
    add_executable(${name} ${FUZZ_SOURCES} ${TABULOR_FUZZ_REPLAY_MAIN})
    set(replay_args)
  endif()
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
  add_dependencies(fuzzers ${name})
  if(FUZZ_CORPUS)
    add_test(NAME fuzz_replay.${name} COMMAND ${name} ${replay_args} ${FUZZ_CORPUS})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()
