# CPack runs this after installing into its staging folder and before packing the .deb: it turns the
# relocatable layout (bin/, bundled fonts) into the one Debian expects of a game.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${root}/bin/haulstrap)
  message(FATAL_ERROR "deb staging: ${root}/bin/haulstrap not found")
endif()

# Games live in /usr/games; the program finds ../share/haulstrap from there as from bin/.
file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${root}/bin/haulstrap ${root}/games/haulstrap)
file(REMOVE_RECURSE ${root}/bin)

# The package depends on fonts-dejavu-core, which the UI reads first; no second copy of the faces.
file(REMOVE_RECURSE ${root}/share/haulstrap/assets/fonts)

set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_HAUL_COPYRIGHT} ${doc}/copyright)
execute_process(COMMAND gzip -9nc ${CPACK_HAUL_CHANGELOG} OUTPUT_FILE ${doc}/changelog.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "deb staging: gzip of the changelog failed")
endif()
