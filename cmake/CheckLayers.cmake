cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a layer above its own (or of a sibling layer), so
# the direction the libraries declare holds for headers too. Run with -DROOT=<source dir>.

# Each layer's rank, from the bottom up; a file belongs to its folder's layer unless listed below.
set(rank_platform 0)
set(rank_screen_metrics 1)
set(rank_shell_base 2)
set(rank_core 3)
set(rank_multiplayer 4)
set(rank_services 4)
set(rank_board_ui 5)
set(rank_transport 5)
set(rank_lobby 6)
set(rank_shell_screens 7)
set(rank_app 8)
# The game service is a program of its own beside the game: it may use platform/ and nothing else,
# and no game code uses it.
set(rank_gameservice 9)
set(screen_metrics_files board_ui/BoardLayout board_ui/Gu board_ui/ScreenUtil)
set(shell_base_files shell/Error shell/ErrorReporter shell/EventHandler shell/PanelLookup shell/Prefs
    shell/ShellScreens shell/Toast shell/UnsentErrorStore)

function(layer_of path out)
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${path}")
  if(stem IN_LIST screen_metrics_files)
    set(${out} screen_metrics PARENT_SCOPE)
  elseif(stem IN_LIST shell_base_files)
    set(${out} shell_base PARENT_SCOPE)
  elseif(path MATCHES "^shell/")
    set(${out} shell_screens PARENT_SCOPE)
  elseif(path MATCHES "^([a-z_]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/board_ui/*.h"
     "${ROOT}/board_ui/*.cpp" "${ROOT}/shell/*.h" "${ROOT}/shell/*.cpp" "${ROOT}/core/*.h" "${ROOT}/core/*.cpp"
     "${ROOT}/multiplayer/*.h" "${ROOT}/multiplayer/*.cpp" "${ROOT}/services/*.h" "${ROOT}/services/*.cpp"
     "${ROOT}/transport/*.h" "${ROOT}/transport/*.cpp" "${ROOT}/lobby/*.h" "${ROOT}/lobby/*.cpp" "${ROOT}/app/*.h"
     "${ROOT}/app/*.cpp" "${ROOT}/gameservice/*.h" "${ROOT}/gameservice/*.cpp")
foreach(source IN LISTS sources)
  layer_of("${source}" from)
  file(STRINGS "${ROOT}/${source}" includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    layer_of("${header}" to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    if(from STREQUAL "gameservice" AND NOT to STREQUAL "platform")
      string(APPEND faults "  ${source} (gameservice) includes ${header} (${to}): only platform/ is allowed\n")
    elseif(NOT rank_${to} LESS rank_${from})
      string(APPEND faults "  ${source} (${from}) includes ${header} (${to})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the direction of the layers:\n${faults}")
endif()
list(LENGTH sources count)
message(STATUS "Layers hold in ${count} files")
