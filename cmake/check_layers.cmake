# Holds the order of the source folders over every #include "…" line of the
# sources: a folder includes only itself and the folders its row names, so the
# includes between the plug-in's folders run one way and close no circle.
#
#   folder      may include                                  holds
#   platform/   platform/                                    system services
#   engine/     engine/, platform/                           tables, memos, fields
#   shell/      shell/, engine/, platform/                   the base: the Browser,
#                                                            host calls, answers,
#                                                            messages, error boxes
#   screen/     screen/, shell/, engine/, platform/          the drawing primitives
#   commands/   commands/, screen/, shell/, engine/, …       editing and search
#   transfer/   transfer/, commands/ (its jobs only),        export, import, pack,
#               screen/, shell/, engine/, platform/          totals, table info
#   run/        every folder of the plug-in                  the run and the dispatch
#   hosts/      hosts/, platform/, shell/host_api.h          our host
#
# commands/ never includes transfer/. What transfer/ may take from commands/
# is the jobs and the pieces they are built of (command_jobs below): never a
# dialog, so a transfer never opens a command's box. An include without a
# folder is taken from the including file's own folder. Each breach is
# printed; any breach fails.
#   cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "check_layers.cmake: pass -DROOT=<source folder>")
endif()

# The table: for each folder the folders it may include besides itself.
set(layer_platform "")
set(layer_engine platform)
set(layer_shell engine platform)
set(layer_screen shell engine platform)
set(layer_commands screen shell engine platform)
set(layer_transfer commands screen shell engine platform)
set(layer_run transfer commands screen shell engine platform)
set(layer_hosts platform)
set(folders platform engine shell screen commands transfer run hosts)

# The file-level rules: the one header of shell/ that hosts/ may include, and
# the files of commands/ that transfer/ may include.
set(host_interface shell/host_api.h)
set(command_jobs
  commands/search_job.h commands/replace_job.h commands/match_text.h
  commands/wildcard.h commands/walk_steps.h)

# Answers in ${out} why `from` may not include `to` ("" when it may).
function(layer_breach from to out)
  string(REGEX MATCH "^[^/]+" from_folder "${from}")
  string(REGEX MATCH "^[^/]+" to_folder "${to}")
  set(allowed ${from_folder} ${layer_${from_folder}})
  list(JOIN allowed "/, " allowed_text)
  set(why "")
  if(from_folder STREQUAL "hosts" AND to STREQUAL host_interface)
    # hosts/ declares the same interface the plug-in is called through.
  elseif(NOT to_folder IN_LIST allowed)
    if(from_folder STREQUAL "hosts")
      set(why "hosts/ includes only ${allowed_text}/ and ${host_interface}")
    else()
      set(why "${from_folder}/ includes only ${allowed_text}/")
    endif()
  elseif(from_folder STREQUAL "transfer" AND to_folder STREQUAL "commands"
         AND NOT to IN_LIST command_jobs)
    list(JOIN command_jobs ", " jobs_text)
    set(why "transfer/ includes of commands/ only its jobs (${jobs_text}), never a dialog")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder ${folders})
  list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})
list(SORT sources)
list(JOIN folders "|" folder_pattern)

set(breaches 0)
list(LENGTH sources checked)
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(source_dir "${source}" DIRECTORY)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
    if(NOT target MATCHES "^(${folder_pattern})/")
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
