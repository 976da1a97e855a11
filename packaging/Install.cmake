# The installed game: `cmake --install` lays out the usual tree under the prefix, and CPack packs
# that tree into a Debian package (./dev package).
include(GNUInstallDirs)

# Debian's games section: the executable in games/, its data in share/cupcake-kitchen.
set(CK_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the executable, under the prefix")
set(CK_INSTALL_ASSETSDIR "${CMAKE_INSTALL_DATADIR}/cupcake-kitchen" CACHE STRING
  "Folder of the images, sounds and particles, under the prefix")
# The game finds its assets from where it lies, so a moved install still works.
file(RELATIVE_PATH CK_ASSETS_FROM_EXE "/prefix/${CK_INSTALL_GAMESDIR}" "/prefix/${CK_INSTALL_ASSETSDIR}")
target_compile_definitions(ck_desktop PRIVATE CK_ASSETS_FROM_EXE="${CK_ASSETS_FROM_EXE}")
# Only the programs of this build folder itself fall back on the source tree's assets.
target_compile_definitions(ck_desktop PRIVATE CK_BUILD_TREE_DIR="${CMAKE_BINARY_DIR}")

# The AppStream id, also the desktop file's name so software centres join the two.
set(CK_APP_ID "${CK_PACKAGE_ID}")
set(CK_ICON_NAME "cupcake-kitchen")
set(CK_ICON_SIZES 48 64 128 256 512)
set(CK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# The menu's categories, written into both the desktop file and the metainfo.
set(CK_CATEGORIES Game KidsGame)
list(JOIN CK_CATEGORIES ";" CK_DESKTOP_CATEGORIES)
set(CK_METAINFO_CATEGORIES)
foreach(category ${CK_CATEGORIES})
  string(APPEND CK_METAINFO_CATEGORIES "\n    <category>${category}</category>")
endforeach()

# The desktop file's Exec and the manual's FILES name the installed prefix, which
# `cmake --install build --prefix DIR` may change after the build was configured: each is
# configured twice, once with this build's prefix (checked by the tests, read in the build
# tree) and once with the marker @CK_INSTALLED_PREFIX@ left in, filled in when installed.
set(CK_PREFIX_TEMPLATES ${CK_PACKAGING_OUT}/unprefixed)
function(ck_configure_with_prefix template name)
  set(CK_INSTALLED_PREFIX "${CMAKE_INSTALL_PREFIX}")
  configure_file(${template} ${CK_PACKAGING_OUT}/${name} @ONLY)
  set(CK_INSTALLED_PREFIX "@CK_INSTALLED_PREFIX@")
  configure_file(${template} ${CK_PREFIX_TEMPLATES}/${name} @ONLY)
endfunction()
ck_configure_with_prefix(${CMAKE_SOURCE_DIR}/packaging/cupcake-kitchen.desktop.in ${CK_APP_ID}.desktop)
ck_configure_with_prefix(${CMAKE_SOURCE_DIR}/packaging/cupcake-kitchen.6.in cupcake-kitchen.6)
configure_file(${CMAKE_SOURCE_DIR}/packaging/metainfo.xml.in
  ${CK_PACKAGING_OUT}/${CK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CK_PACKAGING_OUT}/changelog @ONLY)

# Debian wants manuals and changelogs compressed, the same bytes at every build (-n). The
# install compresses its own copies (packaging/install-prefixed.cmake), so it needs nothing
# built but the program (`./dev play` builds only that); these are the build tree's.
find_program(CK_GZIP gzip REQUIRED)
set(CK_GZIPPED)
foreach(name cupcake-kitchen.6 changelog)
  add_custom_command(OUTPUT ${CK_PACKAGING_OUT}/${name}.gz
    COMMAND ${CK_GZIP} -9nkf ${CK_PACKAGING_OUT}/${name}
    DEPENDS ${CK_PACKAGING_OUT}/${name}
    COMMENT "Compressing ${name}")
  list(APPEND CK_GZIPPED ${CK_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(ck_install_files ALL DEPENDS ${CK_GZIPPED})

install(TARGETS cupcake-kitchen RUNTIME DESTINATION ${CK_INSTALL_GAMESDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CK_INSTALL_ASSETSDIR})
install(FILES ${CK_PACKAGING_OUT}/${CK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${CK_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${CK_ICON_NAME}-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${CK_ICON_NAME}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cupcake-kitchen)
# The desktop file, the manual and the changelog, made at install time for the prefix in use.
install(CODE "
  set(CK_PACKAGING_OUT \"${CK_PACKAGING_OUT}\")
  set(CK_PREFIX_TEMPLATES \"${CK_PREFIX_TEMPLATES}\")
  set(CK_GZIP \"${CK_GZIP}\")
  set(CK_APP_ID \"${CK_APP_ID}\")
  set(CK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(CK_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  include(\"${CMAKE_SOURCE_DIR}/packaging/install-prefixed.cmake\")
")

include(${CMAKE_SOURCE_DIR}/packaging/Package.cmake)
