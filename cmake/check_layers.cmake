# Holds the table of which folder may include which, over every #include "…"
# line of the sources:
#
#   platform/                             platform/ only
#   engine/                               engine/, platform/
#   hosts/                                hosts/, platform/, shell/host_api.h
#   shell/, screen/, commands/, transfer/ each other, engine/, platform/
#   commands/, transfer/                  never a dispatch file of the screen
#   the screen's primitives               the plug-in's base, other primitives,
#                                         engine/, platform/
#
# The dispatch files route keys, clicks, resizes and the dialog's messages to
# the commands through the command table and apply their answers through the
# redraw protocol; the primitives (cell buffer, grid, title, columns, rows,
# marks, code tables, progress meter, column records, in-place colours) are
# what the dispatch and the commands draw with, so a primitive that included
# a command, a transfer or the dispatch would close a circle. The base is the
# Browser record with its stored areas, the small answers, the host interface
# and the calls through it, the dialog builder, and the message numbers with
# the one error box (those two still sit in commands/). An include without a
# folder is taken from the including file's own folder. Each breach is
# printed; any breach fails.
#   cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "check_layers.cmake: pass -DROOT=<source folder>")
endif()

set(plugin_folders shell screen commands transfer)
set(dispatch_files
  screen/key_map.h screen/mouse.h screen/resize.h screen/dialog_proc.h
  screen/command_runs.h screen/command_table.h screen/redraw.h)
set(screen_primitives
  screen_buffer grid title columns rows mark_set marks code_tables code_page_mark typed_text
  progress_meter column_desc in_place_colours)
set(base_files
  shell/browser.h shell/search_areas.h shell/answers.h shell/host_api.h
  shell/host_calls.h shell/host_copy.h shell/dialog_builder.h
  commands/messages.h commands/report_error.h)

# Answers in ${out} why `from` may not include `to` ("" when it may).
function(layer_breach from to out)
  string(REGEX MATCH "^[^/]+" from_folder "${from}")
  string(REGEX MATCH "^[^/]+" to_folder "${to}")
  get_filename_component(from_name "${from}" NAME_WE)
  get_filename_component(to_name "${to}" NAME_WE)
  set(why "")
  if(from_folder STREQUAL "platform")
    if(NOT to_folder STREQUAL "platform")
      set(why "platform/ includes only platform/")
    endif()
  elseif(from_folder STREQUAL "engine")
    if(NOT to_folder MATCHES "^(engine|platform)$")
      set(why "engine/ includes only engine/ and platform/")
    endif()
  elseif(from_folder STREQUAL "hosts")
    if(NOT to_folder MATCHES "^(hosts|platform)$" AND NOT to STREQUAL "shell/host_api.h")
      set(why "hosts/ includes only hosts/, platform/ and shell/host_api.h")
    endif()
  elseif(from_folder IN_LIST plugin_folders)
    if(NOT to_folder MATCHES "^(shell|screen|commands|transfer|engine|platform)$")
      set(why "the plug-in includes only its own folders, engine/ and platform/")
    elseif(to IN_LIST dispatch_files AND from_folder MATCHES "^(commands|transfer)$")
      set(why "commands/ and transfer/ never include the screen's dispatch")
    elseif(from_folder STREQUAL "screen" AND from_name IN_LIST screen_primitives
           AND NOT to_folder MATCHES "^(engine|platform)$" AND NOT to IN_LIST base_files
           AND NOT (to_folder STREQUAL "screen" AND to_name IN_LIST screen_primitives))
      set(why "a primitive of the screen includes only the base, other primitives, engine/ and platform/")
    endif()
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder platform engine hosts ${plugin_folders})
  list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})
list(SORT sources)

set(breaches 0)
list(LENGTH sources checked)
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(source_dir "${source}" DIRECTORY)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
    if(NOT target MATCHES "^(platform|engine|hosts|shell|screen|commands|transfer)/")
      cmake_path(SET target NORMALIZE "${source_dir}/${target}")
    endif()
    layer_breach("${source}" "${target}" why)
    if(why)
      message("${source}: #include \"${target}\": ${why}")
      math(EXPR breaches "${breaches} + 1")
    endif()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "${breaches} include(s) break the layers")
endif()
message(STATUS "the includes of ${checked} files keep the layers")
