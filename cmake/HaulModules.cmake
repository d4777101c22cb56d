# Modules of the tree and the rules the build holds them to.
#
# haul_module(<target> DIRS <dir>... [DEPS <module>...] [LIBS <lib>...] [PRIVATE_LIBS <lib>...])
#   Builds every .cpp below the folders into a static library. The module sees the headers of its
#   own folders and of the modules it names in DEPS (and theirs), nothing else: each module's
#   folders are exposed through their own include root (build/include/<target>/), so including a
#   header of a module that is not a declared dependency fails to compile. Modules must be
#   declared bottom-up, each after the modules it depends on.
#   Its component types (the HAUL_COMPONENT lines of its sources) are registered by a list
#   generated at build time (build/generated/<target>_components.cpp); see cmake/ComponentList.cmake.
#
# haul_register_components(<executable> MODULES <module>...)
#   Registers, before main, the component types of the given modules (and their dependencies) and
#   those of the executable's own sources.

set(HAUL_COMPONENT_LIST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ComponentList.cmake)

# haul_component_list(<name> <function> <sources> <calls>): build/generated/<name>_components.cpp,
# which defines `function` (or, when it is empty, registers at start-up).
function(haul_component_list name function sources calls)
  set(out ${CMAKE_BINARY_DIR}/generated/${name}_components.cpp)
  set(list_file ${CMAKE_BINARY_DIR}/generated/${name}_components.sources)
  string(REPLACE ";" "\n" lines "${sources}")
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${lines}\n")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DSOURCES=${list_file} -DFUNCTION=${function} "-DCALLS=${calls}"
            -DROOT=${CMAKE_SOURCE_DIR} -P ${HAUL_COMPONENT_LIST_SCRIPT}
    DEPENDS ${sources} ${list_file} ${HAUL_COMPONENT_LIST_SCRIPT}
    COMMENT "Listing the component types of ${name}"
    VERBATIM)
  set(HAUL_COMPONENT_LIST ${out} PARENT_SCOPE)
endfunction()

# haul_list_calls(<out> <module>...): the list functions of those modules that have one (header-only
# modules have none), comma-separated for the list script.
function(haul_list_calls out)
  set(calls)
  foreach(module IN LISTS ARGN)
    get_target_property(type ${module} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND calls haulRegisterComponents_${module})
    endif()
  endforeach()
  string(REPLACE ";" "," calls "${calls}")
  set(${out} "${calls}" PARENT_SCOPE)
endfunction()

function(haul_module target)
  cmake_parse_arguments(M "" "" "DIRS;DEPS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(sources)
  foreach(dir IN LISTS M_DIRS)
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(dep IN LISTS M_DEPS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${target} depends on ${dep}, which is not declared yet: modules go bottom-up")
    endif()
  endforeach()

  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${M_DEPS} ${M_LIBS})
    return()
  endif()

  # The module's list first calls the lists of the modules below it.
  haul_list_calls(calls ${M_DEPS})
  haul_component_list(${target} haulRegisterComponents_${target} "${sources}" "${calls}")

  add_library(${target} STATIC ${sources} ${HAUL_COMPONENT_LIST})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${M_DEPS} ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  target_compile_options(${target} PRIVATE ${HAUL_WARNINGS})
endfunction()

function(haul_register_components target)
  cmake_parse_arguments(R "" "" "MODULES" ${ARGN})
  get_target_property(own ${target} SOURCES)
  set(sources)
  foreach(src IN LISTS own)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    list(APPEND sources ${src})
  endforeach()
  haul_list_calls(calls ${R_MODULES})
  haul_component_list(${target} "" "${sources}" "${calls}")
  target_sources(${target} PRIVATE ${HAUL_COMPONENT_LIST})
endfunction()
