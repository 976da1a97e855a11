# The Debian package of the installed tree (cpack -G DEB, run by ./dev package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cupcake-kitchen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CK_DEVELOPER_ID}")
set(CPACK_PACKAGE_CONTACT "Cupcake Kitchen developers <${CK_SUPPORT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cooking game for young children")
# CPack puts the summary first and indents these lines.
set(CPACK_PACKAGE_DESCRIPTION "Cupcake Kitchen is a touch cooking game for children of 3 to 6: bake
cupcakes, cut the cake, build a dessert glass and take a photo of what
you made. There is no score, no timer and no way to fail; a pointing hand
shows every step. It plays with a mouse or a touch screen.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# Dependencies from the libraries the executable links, as dpkg-shlibdeps finds them, and the
# two it loads at run time, which no tool can see: libcurl (engine/net/CurlLibrary.cpp; 7.85
# is the oldest with every option the client sets) and SDL_mixer
# (engine/audio/MixerLibrary.cpp; 2.6 has every function the audio engine calls).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0), libsdl2-mixer-2.0-0 (>= 2.6.0)")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Stripped as Debian's dh_strip does, and lintian's accepted findings added, in the tree CPack
# packs (packaging/deb-tree.cmake).
set(CPACK_STRIP_FILES OFF)
set(CPACK_CK_STRIP "${CMAKE_STRIP}")
set(CPACK_CK_LINTIAN_OVERRIDES "${CMAKE_SOURCE_DIR}/packaging/lintian-overrides")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/packaging/deb-tree.cmake")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
