# Installs the game into a fresh prefix, moves that prefix elsewhere and plays level 1 headless from
# there, with the checkout out of sight: no HAUL_ASSETS, the working folder outside the tree.
#   cmake -DBUILD_DIR=<build folder> -P InstallTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
haul_scratch_folder(haulstrap-install)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${work}/staged
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()
file(RENAME ${work}/staged ${work}/moved)
set(game ${work}/moved/bin/haulstrap)

execute_process(COMMAND env -u HAUL_ASSETS ${game} --help WORKING_DIRECTORY ${work}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "--headless")
  fail("the installed game's --help failed (exit ${rc}):\n${out}${err}")
endif()

haul_win_level_one(${game} "the installed game, moved to ${work}/moved")
file(REMOVE_RECURSE ${work})
message(STATUS "installed, moved and won level 1 from ${work}/moved")
