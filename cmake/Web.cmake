# The browser build's engine, built with Emscripten (./dev web), on the libraries web/build-deps.sh built from Debian's sources into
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
# The row sampler is built twice, plain and with WebAssembly's 128-bit SIMD (its SSE2 code, which
# Emscripten compiles to it), each into its own program (WebProgram.cmake): the page loads the
# SIMD one where the browser has SIMD. The rest of the engine is the same in both.
set(CK_WEB_SAMPLER_SOURCES ${CMAKE_SOURCE_DIR}/engine/render/RowSampler.cpp)
list(REMOVE_ITEM CK_WEB_ENGINE_SOURCES ${CK_WEB_SAMPLER_SOURCES})
add_library(ck_web_engine STATIC ${CK_WEB_ENGINE_SOURCES})
target_include_directories(ck_web_engine PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(ck_web_engine PUBLIC ck_web_deps)
foreach(variant plain simd)
  add_library(ck_web_sampler_${variant} OBJECT ${CK_WEB_SAMPLER_SOURCES})
  target_include_directories(ck_web_sampler_${variant} PRIVATE ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(ck_web_sampler_${variant} PRIVATE ck_web_deps)
endforeach()
target_compile_options(ck_web_sampler_simd PRIVATE -msimd128 -msse2)
# What the game's parts link, as on the desktop.
add_library(ck_engine INTERFACE)
target_link_libraries(ck_engine INTERFACE ck_web_engine)
# SDL_mixer is linked, not loaded (engine/audio/MixerLibrary.cpp).
set_property(SOURCE ${CMAKE_SOURCE_DIR}/engine/audio/MixerLibrary.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS CK_MIXER_LIBRARY_FILE="")

