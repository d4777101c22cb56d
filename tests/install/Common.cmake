# Shared by the install tests (cmake -P scripts): a scratch folder of their own, failing with a
# message after removing it, and level 1 played headless by an installed program.

# Sets `work` to a new, empty folder under TMPDIR (or /tmp) named <name>-<random>.
macro(haul_scratch_folder name)
  set(tmp $ENV{TMPDIR})
  if(NOT tmp)
    set(tmp /tmp)
  endif()
  string(RANDOM LENGTH 8 suffix)
  set(work ${tmp}/${name}-${suffix})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
endmacro()

function(fail message)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "${message}")
endfunction()

# Plays level 1 with the built-in player, with the checkout out of sight (no HAUL_ASSETS, the working
# folder outside the tree); fails unless it is won. `where` says in the message what was played.
function(haul_win_level_one program where)
  execute_process(COMMAND env -u HAUL_ASSETS ${program} --headless --data-dir ${work}/data --level 1 --bot strap
                          --levels-played 1 --seconds 40 --trace ${work}/trace.jsonl
    WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(STRINGS ${work}/trace.jsonl won REGEX "\"event\":\"level_state\".*\"state\":\"Won\"")
  if(NOT rc EQUAL 0 OR NOT won)
    fail("${where} did not win level 1 (exit ${rc}):\n${out}${err}")
  endif()
endfunction()
