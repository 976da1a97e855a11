# The browser's program (./dev web): the web runner (web/) and the desktop runner's pieces the
# browser shares (the start and end of a run, the options, the window runner's frame, the
# replays, the autoplayer for checking runs), on the game's parts made in CMakeLists.txt.

file(GLOB CK_AUTOPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/desktop/autoplay/*.cpp)
add_library(ck_autoplay STATIC ${CK_AUTOPLAY_SOURCES})
target_link_libraries(ck_autoplay PUBLIC ck_game)

# Not here: main and its start-up (the page starts the game), the session bus and the malloc
# policy (glibc's), the in-process test harness.
set(CK_WEB_DESKTOP_SOURCES Boot DataFolderCheck DesktopHost DisplayLoss HeadlessRunner
  InstalledAssets NetworkProbe Numbers Options PicturesFolder PresentMode Replay ReplayDriver
  RunReplay SavedPicture Signals WindowPresenter WindowPresenterStretch WindowRunner)
list(TRANSFORM CK_WEB_DESKTOP_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/desktop/)
list(TRANSFORM CK_WEB_DESKTOP_SOURCES APPEND .cpp)
file(GLOB CK_WEB_RUNNER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)
add_library(ck_web_program OBJECT ${CK_WEB_DESKTOP_SOURCES} ${CK_WEB_RUNNER_SOURCES})
target_link_libraries(ck_web_program PRIVATE ck_game ck_autoplay)
# The page puts the assets at /assets of the program's file system.
target_compile_definitions(ck_web_program PRIVATE CK_SOURCE_ASSETS_DIR="/assets"
  CK_VERSION="${PROJECT_VERSION}")

# Two programs of the same game: cupcake-kitchen-simd (the row sampler on WebAssembly's 128-bit
# SIMD) for browsers that have it, cupcake-kitchen (plain C) for the rest; the page picks.
set(CK_WEB_PROGRAMS)
foreach(variant plain simd)
  set(program cupcake-kitchen)
  if(variant STREQUAL "simd")
    set(program cupcake-kitchen-simd)
  endif()
  list(APPEND CK_WEB_PROGRAMS ${program})
  add_executable(${program} $<TARGET_OBJECTS:ck_web_program>
    $<TARGET_OBJECTS:ck_web_sampler_${variant}>)
  target_link_libraries(${program} PRIVATE ck_game ck_autoplay)
  target_link_options(${program} PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
    -sDISABLE_EXCEPTION_CATCHING=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,dynCall
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_htons,_ntohs
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_page.js"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_canvas.js"
    -sINVOKE_RUN=1 -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_page.js
    ${CMAKE_SOURCE_DIR}/web/library_canvas.js)
  set_target_properties(${program} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The folder a web server serves: build-web/site (web/layout-site.sh).
add_custom_target(ck_web_site ALL
  COMMAND bash ${CMAKE_SOURCE_DIR}/web/layout-site.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
    ${CMAKE_BINARY_DIR}/site ${PROJECT_VERSION}
  DEPENDS ${CK_WEB_PROGRAMS}
  COMMENT "Laying out the web folder")
