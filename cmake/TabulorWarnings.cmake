# Compiler settings shared by every target: warnings on (the mingw build too),
# and the sanitizer and fuzz configurations, applied to the whole tree so the
# plug-in, the host and the tests are instrumented alike.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
  if(TABULOR_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

if(TABULOR_SANITIZE AND TABULOR_FUZZ)
  message(FATAL_ERROR "TABULOR_FUZZ already brings AddressSanitizer and UBSan; pick one")
endif()

if(TABULOR_SANITIZE)
  set(_tabulor_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${_tabulor_sanitizers})
  add_link_options(-fsanitize=address,undefined)
endif()

if(TABULOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TABULOR_FUZZ needs clang (CXX=clang++)")
  endif()
  # A fuzz run stops at the first undefined behaviour, as at the first memory error.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
