# Builds the .deb with cpack, runs the checks Debian and the desktop apply to it (lintian,
# desktop-file-validate, appstreamcli), unpacks it into a scratch root and plays level 1 from there:
# the launcher's Exec line must name the installed program, its Icon an installed hicolor icon.
#   cmake -DBUILD_DIR=<build folder> -P DebPackageTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
haul_scratch_folder(haulstrap-deb)

# run(<what> <command>...): runs the command, fails the test with its output unless it exits 0.
function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${what} failed (exit ${rc}):\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

foreach(tool cpack lintian desktop-file-validate appstreamcli dpkg-deb)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    fail("${tool} is missing (packages.txt lists what ./test installs)")
  endif()
endforeach()

run("cpack" ${found_cpack} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${work}/out)
file(GLOB debs ${work}/out/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  fail("cpack made ${count} packages in ${work}/out, expected one")
endif()
run("lintian" ${found_lintian} --fail-on error,warning ${debs})

set(root ${work}/root)
run("dpkg-deb -x" ${found_dpkg-deb} -x ${debs} ${root})
file(GLOB desktop ${root}/usr/share/applications/*.desktop)
file(GLOB metainfo ${root}/usr/share/metainfo/*.metainfo.xml)
if(NOT desktop OR NOT metainfo)
  fail("the package has no launcher (${desktop}) or no metainfo (${metainfo})")
endif()
run("desktop-file-validate" ${found_desktop-file-validate} ${desktop})
run("appstreamcli validate" ${found_appstreamcli} validate --no-net ${metainfo})

# The metainfo names the launcher it describes.
get_filename_component(desktop_id ${desktop} NAME)
file(READ ${metainfo} meta)
if(NOT meta MATCHES "<launchable type=\"desktop-id\">${desktop_id}</launchable>")
  fail("${metainfo} does not launch ${desktop_id}")
endif()

# Exec: a bare name resolves through the PATH of a Debian user, inside the unpacked root.
file(STRINGS ${desktop} exec_line REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" command "${exec_line}")
set(program "")
if(IS_ABSOLUTE ${command})
  set(program ${root}${command})
else()
  foreach(dir /usr/local/bin /usr/bin /bin /usr/local/games /usr/games)
    if(EXISTS ${root}${dir}/${command})
      set(program ${root}${dir}/${command})
      break()
    endif()
  endforeach()
endif()
if(NOT program OR NOT EXISTS ${program} OR IS_DIRECTORY ${program})
  fail("the launcher's ${exec_line} names no installed program")
endif()

file(STRINGS ${desktop} icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
file(GLOB icons ${root}/usr/share/icons/hicolor/*/apps/${icon}.png)
if(NOT icons)
  fail("the launcher's ${icon_line} is not in the package's hicolor theme")
endif()

# The unpacked program plays level 1 with the checkout out of sight.
haul_win_level_one(${program} "${program}, unpacked from ${debs}")
file(REMOVE_RECURSE ${work})
message(STATUS "${debs}: lintian, desktop-file-validate and appstreamcli pass; ${exec_line} runs ${program}, which won level 1")
