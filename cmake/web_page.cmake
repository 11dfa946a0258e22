# The game in a web page (included by cmake/web.cmake): the game code over the browser backend
# (src/platform/web), the mixer with the music decoder, and the data packed beside it, into
# build-web/page/ with the page itself (web/index.html, web/page.js).
#
#   page/index.html, page.js     the page: the canvas, the events, Web Audio, the parameters
#   page/zolbax.js, .wasm        the game; zolbax.worker.js starts the strong levels' thread
#   page/zolbax.data             data/ as the asset forge made it, packed (--preload-file)
#   page/zolbax-single.*         the same without threads, for a page without the headers
#
# The strong levels think on a worker thread (std::thread): in the browser a Web Worker that
# shares the module's memory, so everything in the page's module is compiled with -pthread and
# the page must be served with Cross-Origin-Opener-Policy: same-origin and
# Cross-Origin-Embedder-Policy: require-corp (scripts/web.sh serves it so). The replay tool and
# the other tools for node stay as they are: the libraries are compiled a second time here.
if(NOT ZOLBAX_FORGED_DATA OR NOT ZOLBAX_MODPLUG_SOURCE)
  message(STATUS "The page needs the forged data and libmodplug's source: not built")
  return()
endif()

set(ZOLBAX_PAGE_FLAGS -pthread)

add_library(zolbax_rules_mt STATIC ${RULES_SOURCES})
get_target_property(ZOLBAX_NET_SOURCES zolbax_net SOURCES)  # the web build's: the page's WebSocket
add_library(zolbax_net_mt STATIC ${ZOLBAX_NET_SOURCES})
target_link_options(zolbax_net_mt INTERFACE "SHELL:--js-library ${ZOLBAX_NET_JS}")
set_property(TARGET zolbax_net_mt APPEND PROPERTY INTERFACE_LINK_DEPENDS ${ZOLBAX_NET_JS})
add_library(zolbax_game_mt STATIC ${GAME_SOURCES} src/platform/keys.cpp
  src/platform/data_file.cpp src/platform/record_file.cpp)
target_compile_definitions(zolbax_game_mt PRIVATE ZOLBAX_VERSION="${ZOLBAX_VERSION}")
add_library(modplug_mt STATIC ${MODPLUG_SOURCES})
target_include_directories(modplug_mt PRIVATE ${mp} ${mp}/libmodplug
  PUBLIC ${CMAKE_BINARY_DIR}/modplug-include)
target_compile_definitions(modplug_mt PRIVATE MODPLUG_BUILD=1 MODPLUG_BASIC_SUPPORT
  HAVE_STDINT_H HAVE_INTTYPES_H HAVE_SINF)
target_compile_options(modplug_mt PRIVATE -w)
set_target_properties(modplug_mt PROPERTIES CXX_STANDARD 14)
foreach(target zolbax_rules_mt zolbax_net_mt zolbax_game_mt modplug_mt)
  target_compile_options(${target} PRIVATE ${ZOLBAX_PAGE_FLAGS})
endforeach()
target_include_directories(zolbax_rules_mt PUBLIC src)
target_include_directories(zolbax_net_mt PUBLIC src)
target_link_libraries(zolbax_net_mt PUBLIC zolbax_rules_mt)
target_include_directories(zolbax_game_mt PUBLIC src)
target_link_libraries(zolbax_game_mt PUBLIC zolbax_rules_mt zolbax_net_mt)

file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_executable(zolbax-page src/entry/web_main.cpp ${WEB_BACKEND_SOURCES} src/platform/mixer/mixer.cpp)
target_compile_options(zolbax-page PRIVATE ${ZOLBAX_PAGE_FLAGS})
target_link_libraries(zolbax-page PRIVATE zolbax_game_mt modplug_mt)
set(ZOLBAX_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set_target_properties(zolbax-page PROPERTIES OUTPUT_NAME zolbax SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${ZOLBAX_PAGE_DIR})
target_link_options(zolbax-page PRIVATE ${ZOLBAX_PAGE_FLAGS}
  -sENVIRONMENT=web,worker
  -sPTHREAD_POOL_SIZE=1          # the thinking thread's worker, started with the page
  -sINITIAL_MEMORY=100663296     # 96 MB, fixed: shared memory does not grow cheaply
  -sEXPORTED_FUNCTIONS=_main,_zolbax_key,_zolbax_right_arrow,_zolbax_pointer,_zolbax_buttons,_zolbax_focus,_zolbax_audio
  -sEXPORTED_RUNTIME_METHODS=callMain
  -sINVOKE_RUN=0                 # the page starts the game with the words of its parameters
  --preload-file ${ZOLBAX_FORGED_DATA}@/data --exclude-file *.forged)
set_property(TARGET zolbax-page APPEND PROPERTY LINK_DEPENDS ${ZOLBAX_FORGED_DATA}/.forged)

# The same game without threads, for a page served without the cross-origin headers (the page
# chooses): the libraries of the replay tool (with exceptions), the strong levels thinking in
# the tick that asks them, as the replay tool has them.
add_executable(zolbax-single src/entry/web_main.cpp ${WEB_BACKEND_SOURCES})
target_compile_options(zolbax-single PRIVATE ${ZOLBAX_WEB_EXCEPTIONS})
target_link_libraries(zolbax-single PRIVATE zolbax_game zolbax_platform_files zolbax_mixer)
set_target_properties(zolbax-single PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${ZOLBAX_PAGE_DIR})
target_link_options(zolbax-single PRIVATE ${ZOLBAX_WEB_EXCEPTIONS}
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=100663296
  -sEXPORTED_FUNCTIONS=_main,_zolbax_key,_zolbax_right_arrow,_zolbax_pointer,_zolbax_buttons,_zolbax_focus,_zolbax_audio
  -sEXPORTED_RUNTIME_METHODS=callMain
  -sINVOKE_RUN=0
  --preload-file ${ZOLBAX_FORGED_DATA}@/data --exclude-file *.forged)
set_property(TARGET zolbax-single APPEND PROPERTY LINK_DEPENDS ${ZOLBAX_FORGED_DATA}/.forged)

foreach(file index.html page.js)
  add_custom_command(OUTPUT ${ZOLBAX_PAGE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${ZOLBAX_PAGE_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
  list(APPEND ZOLBAX_PAGE_FILES ${ZOLBAX_PAGE_DIR}/${file})
endforeach()
add_custom_target(web_page ALL DEPENDS ${ZOLBAX_PAGE_FILES})
add_dependencies(web_page zolbax-page zolbax-single)
