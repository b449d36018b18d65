# Common compile settings: warnings are errors, sanitizers on request.
option(GSD_TSAN "Build with ThreadSanitizer (not together with GSD_SANITIZE)" OFF)
if(GSD_TSAN AND GSD_SANITIZE)
  message(FATAL_ERROR "GSD_TSAN and GSD_SANITIZE exclude each other: use two build directories")
endif()

function(gsd_configure target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wno-sign-conversion -Werror)
  # GCC 12 reports std::string concatenation at -O3 as overlapping copies (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(GSD_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(GSD_TSAN)
    target_compile_options(${target} PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()
