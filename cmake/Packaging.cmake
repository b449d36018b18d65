# What `cmake --install` puts where: the program, its assets, and the desktop entry and icons that put
# it in the application menu. `cpack -G DEB` packs the same files.
install(TARGETS gridstrikeduels RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gridstrikeduels
        PATTERN icons EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The window's own icon is read from the assets, wherever they are.
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/128x128/apps/gridstrikeduels.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gridstrikeduels/icons/hicolor/128x128/apps)
install(FILES ${PROJECT_SOURCE_DIR}/app/gridstrikeduels.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridstrikeduels)
set(CPACK_PACKAGE_VENDOR Varnel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player naval battle on 10 x 10 grids")
set(CPACK_PACKAGE_DESCRIPTION "Place six ships, then take turns firing at the enemy grid; the first to sink\n\
the whole enemy fleet wins. Play the computer, or another person over the\n\
local network.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnel <packages@varnel.example>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# The libraries come from what the program links; the fonts it opens by path at run time, and
# libcurl, libstrophe and SDL_mixer it loads when it first needs them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libcurl4, libstrophe0, libsdl2-mixer-2.0-0")
include(CPack)
