# Warnings and sanitizers shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)

if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELMOR_TSAN)
  if(VELMOR_SANITIZE)
    message(FATAL_ERROR "VELMOR_TSAN and VELMOR_SANITIZE exclude each other: build them in separate folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# velmor_shared_library(name) - a shared library with hidden visibility and no undefined symbols.
function(velmor_no_undefined target)
  if(NOT VELMOR_SANITIZE AND NOT VELMOR_TSAN)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The fuzz build (its own build folder, clang): everything is compiled with coverage feedback so
# the libraries under test (decoders, FFmpeg glue, parsers) guide the fuzzers too, not only the
# targets' own code. The sanitizer runtime supplies the coverage hooks to code linked without
# the fuzzer; the targets link libFuzzer themselves.
if(VELMOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMOR_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(NOT VELMOR_SANITIZE)
    message(FATAL_ERROR "VELMOR_FUZZ needs VELMOR_SANITIZE=ON (the sanitizers find what the fuzzers reach)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
