# Installs the game into a fresh prefix, moves that prefix elsewhere and plays level 1 headless from
# there, with the checkout out of sight: no HAUL_ASSETS, the working folder outside the tree.
#   cmake -DBUILD_DIR=<build folder> -P InstallTest.cmake
set(tmp $ENV{TMPDIR})
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 suffix)
set(work ${tmp}/haulstrap-install-${suffix})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

function(fail message)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "${message}")
endfunction()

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

execute_process(COMMAND env -u HAUL_ASSETS ${game} --headless --data-dir ${work}/data --level 1 --bot strap
                        --levels-played 1 --seconds 40 --trace ${work}/trace.jsonl
  WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(STRINGS ${work}/trace.jsonl won REGEX "\"event\":\"level_state\".*\"state\":\"Won\"")
if(NOT rc EQUAL 0 OR NOT won)
  fail("the installed game, moved to ${work}/moved, did not win level 1 (exit ${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${work})
message(STATUS "installed, moved and won level 1 from ${work}/moved")
