# Every include runs downhill: reads each #include "..." in the source tree and fails when a
# folder includes one above it or beside it. Run as
#   cmake -DSRC=<source folder> -P check_layers.cmake
# The layers, bottom to top; folders on the same line are beside each other and may not
# include one another.
set(ZOLBAX_LAYERS
  "rules platform"
  "io net"
  "gfx"
  "game"
  "ui"
  "app"
  "entry")

if(NOT DEFINED SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "usage: cmake -DSRC=<source folder> -P check_layers.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(level 0)
foreach(line IN LISTS ZOLBAX_LAYERS)
  string(REPLACE " " ";" folders "${line}")
  foreach(folder IN LISTS folders)
    set(LEVEL_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.cc")
list(SORT sources)
set(faults "")
set(checked 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from "${source}")
  if(from STREQUAL source)
    string(APPEND faults "\n  ${source}: lies outside every layer folder")
    continue()
  endif()
  if(NOT DEFINED LEVEL_${from})
    string(APPEND faults "\n  ${source}: folder '${from}' is in no layer")
    continue()
  endif()
  file(STRINGS "${SRC}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${include}")
    math(EXPR checked "${checked} + 1")
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(to STREQUAL target)
      # A bare name: only a file beside the includer, in the same folder.
      get_filename_component(dir "${source}" DIRECTORY)
      if(NOT EXISTS "${SRC}/${dir}/${target}")
        string(APPEND faults "\n  ${source}: includes \"${target}\", which names no folder")
      endif()
      continue()
    endif()
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED LEVEL_${to})
      string(APPEND faults "\n  ${source}: includes \"${target}\" from folder '${to}', which is in no layer")
    elseif(NOT LEVEL_${to} LESS LEVEL_${from})
      if(LEVEL_${to} EQUAL LEVEL_${from})
        set(where "beside")
      else()
        set(where "above")
      endif()
      string(APPEND faults "\n  ${source}: includes \"${target}\": '${to}' lies ${where} '${from}'")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no include found under ${SRC}: nothing was checked")
endif()
if(faults)
  message(FATAL_ERROR "includes that do not run downhill:${faults}")
endif()
message(STATUS "${checked} includes in ${SRC} run downhill")
