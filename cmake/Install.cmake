# Installed layout (any prefix; the program finds its files relative to itself):
#   <prefix>/bin/haulstrap
#   <prefix>/share/haulstrap/assets/...          scenes, templates, materials, settings
#   <prefix>/share/haulstrap/assets/fonts/...    the DejaVu faces the UI draws with
# `cpack` (in the build folder) turns the same layout under /usr into a .deb.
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME haulstrap)
set(CPACK_PACKAGE_VENDOR "Haulstrap")
set(CPACK_PACKAGE_CONTACT "Haulstrap developers <dev@haulstrap.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D physics puzzle: strap the cargo down before the truck brakes")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies (SDL2, GL ES, Bullet, OpenAL, libstdc++) are read from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
