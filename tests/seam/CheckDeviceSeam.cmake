# Fails when the library can see or reach the device's controls (the
# VunaDevice family in vuna/device/) or the platform's hooks that they fill
# (Osp::Hooks in vuna/include/vuna/hooks/): an app on a real device has none
# of them, so the library may not either. The seam between the platform and
# the device is CheckPlatformSeam.cmake's.
# Variables: LIBRARY (libtavro.a), PLATFORM (libvuna.a), COMPILE_COMMANDS
# (compile_commands.json of the build), SOURCE_DIR (the project),
# DEVICE_INCLUDE (the device's header folder), NM.
include(${CMAKE_CURRENT_LIST_DIR}/SeamChecks.cmake)
set(problems "")

# 1. No source of the library names the device's or the hooks' headers or
#    namespaces.
file(GLOB_RECURSE library_sources ${SOURCE_DIR}/inc/* ${SOURCE_DIR}/src/*)
seam_refuse_names("${library_sources}" "vuna/device/|VunaDevice|vuna/hooks/|Osp::Hooks|namespace Hooks"
                  "names the device's controls")

# 2. The device's headers are not on any library source's include path.
seam_read_commands(${COMPILE_COMMANDS} units)
set(library_units 0)
foreach(unit IN LISTS units)
  seam_unit_file(${unit} file)
  if(file MATCHES "^${SOURCE_DIR}/src/")
    math(EXPR library_units "${library_units} + 1")
    seam_refuse_include_dir(${unit} ${DEVICE_INCLUDE} "the device's headers")
  endif()
endforeach()
if(library_units EQUAL 0)
  string(APPEND problems "  no compile command of the library's sources found in ${COMPILE_COMMANDS}\n")
endif()

# Adds to problems every symbol nm prints for archive (with nm's options)
# that matches pattern, under the heading what.
function(refuse_symbols archive nm_options pattern what)
  execute_process(COMMAND ${NM} -C ${nm_options} ${archive} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR symbols STREQUAL "")
    string(APPEND problems "  cannot read the symbols of ${archive}\n")
  endif()
  string(REGEX MATCHALL "${pattern}" found "${symbols}")
  if(found)
    list(JOIN found "\n    " found_text)
    string(APPEND problems "  ${archive} ${what}:\n    ${found_text}\n")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

# 3. The built library neither defines nor calls anything of the device or
#    of the hooks.
refuse_symbols(${LIBRARY} "" "[^\n]*(VunaDevice|Osp::Hooks)::[^\n]*" "refers to the device's controls")

# 4. The platform the library links holds no code of the device's controls:
#    they live in vuna_device alone. (The platform keeps what they set, so
#    the compiler may emit weak copies of their types' inline members.)
refuse_symbols(${PLATFORM} --defined-only "[0-9a-f]+ T VunaDevice::[^\n]*"
               "defines device controls (they belong in vuna/device/src)")

if(problems)
  message(FATAL_ERROR "The library reaches the device's controls:\n${problems}")
endif()
message(STATUS "the library sees no device control (${library_units} sources checked)")
