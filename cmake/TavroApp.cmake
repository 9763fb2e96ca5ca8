# tavro_add_app(<target> SOURCES <file>... [RESOURCES <folder>])
#
# An app for the simulated Vuna device: an executable linked with the
# library and the device runtime (its main hands its application to
# VunaSim::RunApp), and beside it, as <program>.res, its resource folder:
# the library's own resources, then the app's RESOURCES folder (480x800/
# and 240x400/ for its forms, pictures at the top) over them, so that an
# app's file of the same name takes the place of the library's. The device
# finds the folder from the program's location, wherever it is run from.
#
# Whoever includes this file sets TAVRO_APP_LINK_LIBRARIES (the library and
# the device runtime), TAVRO_APP_LIBRARY_RES_DIR (the library's resource
# folder) and, in the build tree, TAVRO_APP_LIBRARY_RES_TARGET (what makes
# that folder).

# Makes <folder> afresh at every build, from the library's resources and
# then the app's own (if any), as the custom target <name>.
function(tavro_app_resource_folder name folder)
  set(app_resources "${ARGN}")
  set(commands
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAVRO_APP_LIBRARY_RES_DIR} ${folder})
  if(app_resources)
    get_filename_component(app_resources "${app_resources}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY "${app_resources}")
      message(FATAL_ERROR "tavro_add_app: the resource folder ${app_resources} does not exist")
    endif()
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${app_resources} ${folder})
  endif()
  add_custom_target(${name} ALL ${commands} COMMENT "Making the resource folder ${folder}" VERBATIM)
  if(TAVRO_APP_LIBRARY_RES_TARGET)
    add_dependencies(${name} ${TAVRO_APP_LIBRARY_RES_TARGET})
  endif()
endfunction()

function(tavro_add_app target)
  cmake_parse_arguments(PARSE_ARGV 1 APP "" "RESOURCES" "SOURCES")
  if(NOT APP_SOURCES)
    message(FATAL_ERROR "tavro_add_app(${target}): SOURCES names no source file")
  endif()
  if(APP_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavro_add_app(${target}): unknown arguments ${APP_UNPARSED_ARGUMENTS} "
                        "(it takes SOURCES <file>... and RESOURCES <folder>)")
  endif()
  add_executable(${target} ${APP_SOURCES})
  target_link_libraries(${target} PRIVATE ${TAVRO_APP_LINK_LIBRARIES})
  # Named without $<TARGET_FILE>, which would make the folder wait for the
  # program that waits for it.
  get_target_property(program_folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT program_folder)
    set(program_folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  tavro_app_resource_folder(${target}_resources ${program_folder}/${target}.res ${APP_RESOURCES})
  add_dependencies(${target} ${target}_resources)
endfunction()
