# Shared settings for the project's own targets.

# Every build warns; only developers' and CI's builds (MR_WERROR, set by the
# presets) stop on a warning, so a packager's compiler or flags that warn
# about something new do not break the build.
add_library(mr_warnings INTERFACE)
target_compile_options(mr_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(MR_WERROR)
  target_compile_options(mr_warnings INTERFACE -Werror)
endif()
# GCC 12 reports overlapping copies inside std::string that cannot happen
# (GCC bug 105329: an assignment or concatenation of a short literal, once
# inlined at -O3), so its -Wrestrict says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(mr_warnings INTERFACE -Wno-restrict)
endif()

add_library(mr_build INTERFACE)
target_link_libraries(mr_build INTERFACE mr_warnings)
if(MR_SANITIZE)
  target_compile_options(mr_build INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mr_build INTERFACE -fsanitize=address,undefined)
endif()

# mr_library(NAME SOURCES... [DEPS ...]): one static library per layer.
function(mr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC mr_build ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
