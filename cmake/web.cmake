# The web build: configured by scripts/build_web.sh with emcmake into build-web/, after the
# libraries that both builds share (the rules, the game, the headless backend) are defined.
#
#   zolbax-replay.js (+ .wasm)   the replay tool for node, reading the real files (NODERAWFS)
#   data/                        the pictures, music and samples the native asset forge made
#
# Exactness: no -ffast-math and nothing that relaxes floating point; WebAssembly's float and
# double arithmetic is IEEE single and double precision, rounded to nearest, as x86-64's SSE is.

# The game code stops a replay's run by throwing (headless::ProcessExit): exceptions on.
set(ZOLBAX_WEB_EXCEPTIONS -fexceptions)
foreach(target zolbax_rules zolbax_net zolbax_keys zolbax_game zolbax_platform_files zolbax_headless)
  target_compile_options(${target} PRIVATE ${ZOLBAX_WEB_EXCEPTIONS})
endforeach()
target_compile_definitions(zolbax_game PRIVATE ZOLBAX_VERSION="${ZOLBAX_VERSION}")

# ---- the replay tool, with our own PNG writer for its screenshots
file(GLOB REPLAY_SOURCES CONFIGURE_DEPENDS tools/replay/*.cpp)
list(REMOVE_ITEM REPLAY_SOURCES ${CMAKE_SOURCE_DIR}/tools/replay/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/replay/screenshot_libpng.cpp)
add_library(zolbax_replay_core STATIC ${REPLAY_SOURCES})
target_include_directories(zolbax_replay_core PUBLIC src tools/replay)
target_link_libraries(zolbax_replay_core PUBLIC zolbax_game zolbax_headless)
target_compile_options(zolbax_replay_core PRIVATE ${ZOLBAX_WEB_EXCEPTIONS})

add_executable(zolbax-replay tools/replay/main.cpp)
target_compile_options(zolbax-replay PRIVATE ${ZOLBAX_WEB_EXCEPTIONS})
target_link_libraries(zolbax-replay PRIVATE zolbax_replay_core)
set_target_properties(zolbax-replay PROPERTIES SUFFIX ".js")
target_link_options(zolbax-replay PRIVATE
  ${ZOLBAX_WEB_EXCEPTIONS}
  -sENVIRONMENT=node          # a command-line tool: node only
  -sNODERAWFS=1               # the real files and folders, relative to where it was started
  -sEXIT_RUNTIME=1            # its exit status is the tool's, and its output is flushed
  -sALLOW_MEMORY_GROWTH=1     # a script is read whole (up to 16 MB) before it runs
  --pre-js ${CMAKE_SOURCE_DIR}/web/node_pre.js)
set_property(TARGET zolbax-replay APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/node_pre.js)

# ---- the data: forged once by the native asset forge (scripts/build_web.sh builds it) and
# copied beside the tool, so that it runs from build-web/ as the native one runs from build/.
set(ZOLBAX_FORGED_DATA "" CACHE PATH "data/ as the native build forged it")
if(ZOLBAX_FORGED_DATA)
  add_custom_target(web_data ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZOLBAX_FORGED_DATA} ${CMAKE_BINARY_DIR}/data
    COMMENT "Copying the forged data into the web build")
endif()

# ---- the music decoder: Debian's libmodplug, built from its source package (build_web.sh
# unpacks it with apt-get source), only what a module of the kinds it reads first needs.
set(ZOLBAX_MODPLUG_SOURCE "" CACHE PATH "the unpacked source of Debian's libmodplug")
if(ZOLBAX_MODPLUG_SOURCE)
  set(mp ${ZOLBAX_MODPLUG_SOURCE}/src)
  set(MODPLUG_SOURCES
    ${mp}/modplug.cpp ${mp}/sndfile.cpp ${mp}/sndmix.cpp ${mp}/fastmix.cpp ${mp}/snd_fx.cpp
    ${mp}/snd_flt.cpp ${mp}/snd_dsp.cpp ${mp}/mmcmp.cpp ${mp}/load_xm.cpp ${mp}/load_s3m.cpp
    ${mp}/load_it.cpp ${mp}/load_wav.cpp ${mp}/load_mod.cpp)
  add_library(modplug STATIC ${MODPLUG_SOURCES})
  # Its own header, where our code looks for it: <libmodplug/modplug.h>.
  file(COPY ${mp}/modplug.h DESTINATION ${CMAKE_BINARY_DIR}/modplug-include/libmodplug)
  target_include_directories(modplug PRIVATE ${mp} ${mp}/libmodplug
    PUBLIC ${CMAKE_BINARY_DIR}/modplug-include)
  target_compile_definitions(modplug PRIVATE MODPLUG_BUILD=1 MODPLUG_BASIC_SUPPORT
    HAVE_STDINT_H HAVE_INTTYPES_H HAVE_SINF)
  # Its code is not ours to tidy: no warnings. Debian builds it without exceptions.
  target_compile_options(modplug PRIVATE -w -fno-exceptions)
  set_target_properties(modplug PROPERTIES CXX_STANDARD 14)  # it still declares `register`

  add_library(zolbax_mixer STATIC src/platform/mixer/mixer.cpp)
  target_include_directories(zolbax_mixer PUBLIC src)
  target_link_libraries(zolbax_mixer PUBLIC modplug)

  add_executable(zolbax-mixdown tools/mixdown/main.cpp)
  target_link_libraries(zolbax-mixdown PRIVATE zolbax_mixer)
  set_target_properties(zolbax-mixdown PROPERTIES SUFFIX ".js")
  target_link_options(zolbax-mixdown PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 --pre-js ${CMAKE_SOURCE_DIR}/web/node_pre.js)
endif()

# ---- matches between the computer's levels under node: the search's speed in WebAssembly
# against the native build's (bench/web_speed.sh)
add_executable(zolbax-match tools/match/main.cpp tools/match/baseline.cpp tools/match/spar.cpp)
target_link_libraries(zolbax-match PRIVATE zolbax_rules)
set_target_properties(zolbax-match PROPERTIES SUFFIX ".js")
target_compile_options(zolbax-match PRIVATE ${ZOLBAX_WEB_EXCEPTIONS})  # as the rules it links
target_link_options(zolbax-match PRIVATE ${ZOLBAX_WEB_EXCEPTIONS} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 --pre-js ${CMAKE_SOURCE_DIR}/web/node_pre.js)

# ---- the top level's time a move (bench/top_move.cpp) under node and in the browser, against
# the native build's (bench/web_top_level.sh). One file with the module inside it, so that the
# same file loads under node and in a page.
add_executable(top_move bench/top_move.cpp)
target_link_libraries(top_move PRIVATE zolbax_rules)
set_target_properties(top_move PROPERTIES SUFFIX ".js")
target_compile_options(top_move PRIVATE ${ZOLBAX_WEB_EXCEPTIONS})  # as the rules it links
target_link_options(top_move PRIVATE ${ZOLBAX_WEB_EXCEPTIONS} -sENVIRONMENT=web,node
  -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

# ---- the game in the page (cmake/web_page.cmake): the browser backend, with threads
include(cmake/web_page.cmake)
