# Fails when the library can see or reach the device's controls (the
# VunaDevice family in vuna/device/): an app on a real device has none of
# them, so the library may not either.
# Variables: LIBRARY (libtavro.a), PLATFORM (libvuna.a), COMPILE_COMMANDS
# (compile_commands.json of the build), SOURCE_DIR (the project),
# DEVICE_INCLUDE (the device's header folder), NM.
set(problems "")

# 1. No source of the library names the device's headers or namespace.
file(GLOB_RECURSE library_sources ${SOURCE_DIR}/inc/* ${SOURCE_DIR}/src/*)
foreach(source ${library_sources})
  file(STRINGS ${source} hits REGEX "vuna/device/|VunaDevice")
  if(hits)
    string(APPEND problems "  ${source} names the device's controls: ${hits}\n")
  endif()
endforeach()

# 2. The device's headers are not on any library source's include path.
file(READ ${COMPILE_COMMANDS} commands)
string(JSON count LENGTH "${commands}")
set(library_units 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(file MATCHES "^${SOURCE_DIR}/src/")
    math(EXPR library_units "${library_units} + 1")
    string(JSON command GET "${commands}" ${i} command)
    string(FIND "${command}" "${DEVICE_INCLUDE}" at)
    if(NOT at EQUAL -1)
      string(APPEND problems "  ${file} is compiled with the device's headers on its include path\n")
    endif()
  endif()
endforeach()
if(library_units EQUAL 0)
  string(APPEND problems "  no compile command of the library's sources found in ${COMPILE_COMMANDS}\n")
endif()

# 3. The built library neither defines nor calls anything of the device.
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR symbols STREQUAL "")
  string(APPEND problems "  cannot read the symbols of ${LIBRARY}\n")
endif()
string(REGEX MATCHALL "[^\n]*VunaDevice::[^\n]*" used "${symbols}")
if(used)
  list(JOIN used "\n    " used_text)
  string(APPEND problems "  ${LIBRARY} refers to the device's controls:\n    ${used_text}\n")
endif()

# 4. The platform the library links holds no code of the device's controls:
#    they live in vuna_device alone. (The platform keeps what they set, so
#    the compiler may emit weak copies of their types' inline members.)
execute_process(COMMAND ${NM} -C --defined-only ${PLATFORM} OUTPUT_VARIABLE platform_symbols RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR platform_symbols STREQUAL "")
  string(APPEND problems "  cannot read the symbols of ${PLATFORM}\n")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T VunaDevice::[^\n]*" defined "${platform_symbols}")
if(defined)
  list(JOIN defined "\n    " defined_text)
  string(APPEND problems "  ${PLATFORM} defines device controls (they belong in vuna/device/src):\n    ${defined_text}\n")
endif()

if(problems)
  message(FATAL_ERROR "The library reaches the device's controls:\n${problems}")
endif()
message(STATUS "the library sees no device control (${library_units} sources checked)")
