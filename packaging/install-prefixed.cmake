# Run by `cmake --install` (and by CPack, which installs the same way): the desktop file and
# the manual name the prefix the game is being installed under, which `--prefix` may have
# changed since the build was configured; the manual and the changelog are compressed here,
# so an install needs nothing built but the program. DESTDIR is honoured by file(INSTALL).
# A folder of this install's own, named after where it goes: installs into different places
# may run side by side (the install tests do).
string(SHA1 tag "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${CK_PACKAGING_OUT}/installing-${tag}")
file(MAKE_DIRECTORY "${staging}")
foreach(name "${CK_APP_ID}.desktop" cupcake-kitchen.6)
  file(READ "${CK_PREFIX_TEMPLATES}/${name}" text)
  string(REPLACE "@CK_INSTALLED_PREFIX@" "${CMAKE_INSTALL_PREFIX}" text "${text}")
  file(WRITE "${staging}/${name}" "${text}")
endforeach()
file(COPY "${CK_PACKAGING_OUT}/changelog" DESTINATION "${staging}")
foreach(name cupcake-kitchen.6 changelog)
  # -n: the same bytes at every install, as Debian wants.
  execute_process(COMMAND "${CK_GZIP}" -9nf "${staging}/${name}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${staging}/${name}")
  endif()
endforeach()
set(mode PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${staging}/${CK_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${CK_DATADIR}/applications" ${mode})
file(INSTALL "${staging}/cupcake-kitchen.6.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${CK_MANDIR}/man6" ${mode})
file(INSTALL "${staging}/changelog.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${CK_DATADIR}/doc/cupcake-kitchen" ${mode})
file(REMOVE_RECURSE "${staging}")
