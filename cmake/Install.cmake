# Installed layout (any prefix; the program finds its files relative to itself):
#   <prefix>/bin/haulstrap
#   <prefix>/share/haulstrap/assets/...          scenes, templates, materials, settings
#   <prefix>/share/haulstrap/assets/fonts/...    the DejaVu faces the UI draws with
#   <prefix>/share/applications/io.haulstrap.Haulstrap.desktop   the launcher
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/haulstrap.png       the icon, from assets/icons/icon-<N>.png
#   <prefix>/share/metainfo/io.haulstrap.Haulstrap.metainfo.xml   what software centres show
#   <prefix>/share/man/man6/haulstrap.6.gz                        the manual page, made from --help
# `cpack` (in the build folder) turns the same layout under /usr into a .deb, laid out as Debian
# wants a game (packaging/deb-stage.cmake): the program in /usr/games, the system's DejaVu fonts
# instead of copies, the copyright file and a changelog in /usr/share/doc/haulstrap.
include(GNUInstallDirs)
set(HAUL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/haulstrap)

install(TARGETS haulstrap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${HAUL_SHARE_DIR}/assets)
set(HAUL_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf")
foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(EXISTS ${HAUL_FONT_DIR}/${face})
    install(FILES ${HAUL_FONT_DIR}/${face} DESTINATION ${HAUL_SHARE_DIR}/assets/fonts)
  else()
    message(WARNING "${HAUL_FONT_DIR}/${face} not found: the installed game falls back to the system's copy")
  endif()
endforeach()

set(HAUL_APP_ID io.haulstrap.Haulstrap)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${HAUL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${HAUL_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${HAUL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${HAUL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The game's icon (assets/icons/icon-<N>.png, drawn by tools/make_icons.py, the same artwork as the
# web page's) at each size the hicolor theme has.
foreach(size 16 32 48 64 128 192 256 512)
  set(icon ${CMAKE_SOURCE_DIR}/assets/icons/icon-${size}.png)
  if(EXISTS ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME haulstrap.png)
  endif()
endforeach()

# The manual page is the program's own --help and --version, set in roff by help2man.
find_program(HAUL_HELP2MAN help2man)
find_program(HAUL_GZIP gzip)
if(HAUL_HELP2MAN AND HAUL_GZIP)
  set(man ${CMAKE_BINARY_DIR}/haulstrap.6)
  add_custom_command(OUTPUT ${man}.gz
    COMMAND ${HAUL_HELP2MAN} --no-info --section 6 --source "Haulstrap ${PROJECT_VERSION}"
            --name "strap the cargo down before the truck brakes" --output ${man} $<TARGET_FILE:haulstrap>
    COMMAND ${HAUL_GZIP} -9nf ${man}
    DEPENDS haulstrap VERBATIM)
  add_custom_target(haulstrap_man ALL DEPENDS ${man}.gz)
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man or gzip not found: no manual page")
endif()

# Debian's changelog, compressed as its policy asks (no name or time stamp in the gzip header).
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME haulstrap)
set(CPACK_PACKAGE_VENDOR "Haulstrap")
set(CPACK_PACKAGE_CONTACT "Haulstrap developers <dev@haulstrap.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D physics puzzle: strap the cargo down before the truck brakes")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A truck stands loaded with crates, drums, pipes and lockers. Drag the clip
at the free end of each strap onto a buckle to tie the load down, then press
start: the truck speeds up, cruises and brakes hard. If any cargo touches
the road the level is lost. Forty-one levels on a flatbed, a pickup and a
long trailer; built for phones, played with the mouse on the desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies (SDL2, GL ES, Bullet, OpenAL, libstdc++) are read from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# (CPack puts the summary above this as the synopsis.)
# The UI draws with the system's DejaVu faces (the staging step drops the copies).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Read by the staging step (CPack passes on only CPACK_* variables).
set(CPACK_HAUL_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(CPACK_HAUL_COPYRIGHT ${CMAKE_SOURCE_DIR}/packaging/copyright)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb-stage.cmake)
set(CPACK_STRIP_FILES ON)
include(CPack)
