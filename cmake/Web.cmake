# The game for the browser, built with Emscripten (./dev web): one program, cupcake-kitchen.js
# and .wasm, on the libraries web/build-deps.sh built from Debian's sources into
# CK_WEB_PREFIX, without threads (no SharedArrayBuffer needed on the web server).
set(CK_WEB_PREFIX "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Where the browser build's libraries are")
if(NOT EXISTS "${CK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${CK_WEB_PREFIX}: ./dev web builds them first")
endif()

# nlohmann-json is header-only: the one Debian installs, without the rest of /usr/include.
set(CK_WEB_JSON_INCLUDE "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${CK_WEB_JSON_INCLUDE}")
file(CREATE_LINK /usr/include/nlohmann "${CK_WEB_JSON_INCLUDE}/nlohmann" SYMBOLIC)

# C++ exceptions are caught (a damaged JSON file is one): Emscripten's JavaScript-based ones.
add_compile_options(-fexceptions)

add_library(ck_web_deps INTERFACE)
target_include_directories(ck_web_deps SYSTEM INTERFACE
  "${CK_WEB_PREFIX}/include" "${CK_WEB_PREFIX}/include/SDL2" "${CK_WEB_PREFIX}/include/pixman-1"
  "${CK_WEB_JSON_INCLUDE}")
target_link_libraries(ck_web_deps INTERFACE
  "${CK_WEB_PREFIX}/lib/libSDL2_mixer.a" "${CK_WEB_PREFIX}/lib/libSDL2_image.a"
  "${CK_WEB_PREFIX}/lib/libSDL2.a" "${CK_WEB_PREFIX}/lib/libpixman-1.a"
  "${CK_WEB_PREFIX}/lib/libpng16.a" "${CK_WEB_PREFIX}/lib/libz.a"
  "${CK_WEB_PREFIX}/lib/libpugixml.a")

# The same sources as the desktop build's libraries, less what loads libcurl: the browser's
# fetch stands in for it (engine/net/FetchHttpClient.cpp).
file(GLOB_RECURSE CK_WEB_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER CK_WEB_ENGINE_SOURCES EXCLUDE REGEX "/engine/net/Curl[A-Za-z]*\\.cpp$")
add_library(ck_web_engine STATIC ${CK_WEB_ENGINE_SOURCES} ${CK_EMPTY})
target_include_directories(ck_web_engine PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(ck_web_engine PUBLIC ck_web_deps)
# SDL_mixer is linked, not loaded (engine/audio/MixerLibrary.cpp).
set_property(SOURCE ${CMAKE_SOURCE_DIR}/engine/audio/MixerLibrary.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS CK_MIXER_LIBRARY_FILE="")

file(GLOB_RECURSE CK_WEB_GAME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/bridge/*.cpp ${CMAKE_SOURCE_DIR}/ads/*.cpp
  ${CMAKE_SOURCE_DIR}/scenes/*.cpp ${CMAKE_SOURCE_DIR}/levels/*.cpp
  ${CMAKE_SOURCE_DIR}/desktop/autoplay/*.cpp)
list(FILTER CK_WEB_GAME_SOURCES EXCLUDE REGEX "_jni\\.cpp$")
add_library(ck_web_game STATIC ${CK_WEB_GAME_SOURCES} ${CK_EMPTY})
target_link_libraries(ck_web_game PUBLIC ck_web_engine)

# The desktop runner's pieces the browser shares: the start and end of a run, the options,
# the window runner's frame and the replays.
set(CK_WEB_DESKTOP_SOURCES Boot DemoScene HeadlessRunner InstalledAssets Numbers Options PresentMode Replay
  ReplayDriver RunReplay Signals DisplayLoss WindowPresenter WindowRunner)
list(TRANSFORM CK_WEB_DESKTOP_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/desktop/)
list(TRANSFORM CK_WEB_DESKTOP_SOURCES APPEND .cpp)
file(GLOB CK_WEB_RUNNER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)
add_executable(cupcake-kitchen ${CK_WEB_DESKTOP_SOURCES} ${CK_WEB_RUNNER_SOURCES})
target_link_libraries(cupcake-kitchen PRIVATE ck_web_game)
# The page puts the assets at /assets of the program's file system.
target_compile_definitions(cupcake-kitchen PRIVATE CK_SOURCE_ASSETS_DIR="/assets"
  CK_VERSION="${PROJECT_VERSION}")
target_link_options(cupcake-kitchen PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sDISABLE_EXCEPTION_CATCHING=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,dynCall
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_htons,_ntohs
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_page.js"
  -sINVOKE_RUN=1 -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1)
set_property(TARGET cupcake-kitchen APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_page.js)
set_target_properties(cupcake-kitchen PROPERTIES SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The folder a web server serves: build-web/site (web/layout-site.sh).
add_custom_target(ck_web_site ALL
  COMMAND bash ${CMAKE_SOURCE_DIR}/web/layout-site.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
    ${CMAKE_BINARY_DIR}/site ${PROJECT_VERSION}
  DEPENDS cupcake-kitchen
  COMMENT "Laying out the web folder")
