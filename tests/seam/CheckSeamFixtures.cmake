# Shows that the seam checks can fail: each runs on a small tree laid out as
# the project is (inc/, src/, vuna/include, vuna/src, vuna/device), first as
# it should be (the check passes), then with one offending include, name or
# include folder planted per case (the check fails and names the offence).
# Variables: CHECKS_DIR (this folder), WORK_DIR (a scratch folder of the
# build), LIBRARY and PLATFORM (the built archives, clean, for the symbol part
# of the library check), NM.
set(root ${WORK_DIR}/tree)

# The compile flags of the tree's three sources as the build gives them.
set(clean_library_flags "-I${root}/inc -I${root}/vuna/include")
set(clean_platform_flags "-I${root}/vuna/include -I${root}/vuna/src")
set(clean_device_flags "-I${root}/vuna/device/include -I${root}/vuna/include")

# Lays the tree out afresh, with the given flags in its compile commands.
function(make_tree library_flags platform_flags device_flags)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/inc/Service.h "#pragma once\n#include \"vuna/base/Text.h\"\n")
  file(WRITE ${root}/src/Service.cpp "#include \"Service.h\"\n")
  file(WRITE ${root}/vuna/include/vuna/base/Text.h "#pragma once\nnamespace Osp { namespace Base { class Text; }}\n")
  file(WRITE ${root}/vuna/include/vuna/hooks/TextHooks.h "#pragma once\nnamespace Osp { namespace Hooks { class TextHooks; }}\n")
  file(WRITE ${root}/vuna/src/base/TextStore.h "#pragma once\n#include \"vuna/hooks/TextHooks.h\"\n")
  file(WRITE ${root}/vuna/src/base/Text.cpp "#include \"base/TextStore.h\"\n#include <string>\n")
  file(WRITE ${root}/vuna/device/include/vuna/device/Texts.h "#pragma once\n#include \"vuna/hooks/TextHooks.h\"\n")
  file(WRITE ${root}/vuna/device/src/Texts.cpp "#include \"vuna/device/Texts.h\"\n#include <vector>\n")
  set(commands "[]")
  set(i 0)
  foreach(unit "src/Service.cpp|${library_flags}" "vuna/src/base/Text.cpp|${platform_flags}"
               "vuna/device/src/Texts.cpp|${device_flags}")
    string(REPLACE "|" ";" unit "${unit}")
    list(GET unit 0 file)
    list(GET unit 1 flags)
    string(JSON commands SET "${commands}" ${i}
           "{\"directory\": \"${root}/build\", \"file\": \"${root}/${file}\", \"command\": \"/usr/bin/c++ ${flags} -o x.o -c ${root}/${file}\"}")
    math(EXPR i "${i} + 1")
  endforeach()
  file(WRITE ${root}/build/compile_commands.json "${commands}")
endfunction()

# Runs a check (library or platform) on the tree; sets rc and output.
function(run_check check)
  if(check STREQUAL "library")
    set(arguments -DLIBRARY=${LIBRARY} -DPLATFORM=${PLATFORM} -DNM=${NM} -DSOURCE_DIR=${root}
                  -DDEVICE_INCLUDE=${root}/vuna/device/include -P ${CHECKS_DIR}/CheckDeviceSeam.cmake)
  else()
    set(arguments -DPLATFORM_DIR=${root}/vuna -DDEVICE_DIR=${root}/vuna/device -P ${CHECKS_DIR}/CheckPlatformSeam.cmake)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DCOMPILE_COMMANDS=${root}/build/compile_commands.json ${arguments}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${result} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")

# The tree as it should be passes both checks: a planted case fails for its
# plant alone.
make_tree("${clean_library_flags}" "${clean_platform_flags}" "${clean_device_flags}")
foreach(check library platform)
  run_check(${check})
  if(NOT rc EQUAL 0)
    string(APPEND failures "the ${check} check fails on the clean tree:\n${output}\n")
  endif()
endforeach()

# One offence: CHECK library|platform, FILE (relative to the tree) and
# CONTENT to write, or one of LIBRARY_FLAGS, PLATFORM_FLAGS, DEVICE_FLAGS to
# compile with instead; EXPECT: text the failure must show.
function(planted name)
  cmake_parse_arguments(PARSE_ARGV 1 case "" "CHECK;FILE;CONTENT;LIBRARY_FLAGS;PLATFORM_FLAGS;DEVICE_FLAGS;EXPECT" "")
  foreach(part library platform device)
    string(TOUPPER ${part} upper)
    if(DEFINED case_${upper}_FLAGS)
      set(${part}_flags "${case_${upper}_FLAGS}")
    else()
      set(${part}_flags "${clean_${part}_flags}")
    endif()
  endforeach()
  make_tree("${library_flags}" "${platform_flags}" "${device_flags}")
  if(DEFINED case_FILE)
    file(WRITE ${root}/${case_FILE} "${case_CONTENT}\n")
  endif()
  run_check(${case_CHECK})
  if(rc EQUAL 0)
    string(APPEND failures "${name}: the ${case_CHECK} check passed:\n${output}\n")
  else()
    string(FIND "${output}" "${case_EXPECT}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}: the ${case_CHECK} check failed without naming '${case_EXPECT}':\n${output}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The library reaches the device.
planted(library_includes_device CHECK library
        FILE src/Service.cpp CONTENT "#include \"vuna/device/Texts.h\"" EXPECT "${root}/src/Service.cpp")
planted(library_includes_hooks CHECK library
        FILE inc/Service.h CONTENT "#include \"vuna/hooks/TextHooks.h\"" EXPECT "${root}/inc/Service.h")
planted(library_device_on_path CHECK library
        LIBRARY_FLAGS "${clean_library_flags} -I${root}/vuna/device/include" EXPECT "${root}/src/Service.cpp is compiled with the device's headers")
# The platform reaches the device.
planted(platform_public_includes_device CHECK platform
        FILE vuna/include/vuna/base/Text.h CONTENT "#include \"vuna/device/Texts.h\""
        EXPECT "${root}/vuna/include/vuna/base/Text.h names the device")
planted(platform_befriends_device CHECK platform
        FILE vuna/include/vuna/base/Text.h CONTENT "class Text { friend class VunaDevice::Texts }"
        EXPECT "${root}/vuna/include/vuna/base/Text.h names the device")
planted(platform_private_includes_device CHECK platform
        FILE vuna/src/base/TextStore.h CONTENT "#include \"vuna/device/Texts.h\""
        EXPECT "${root}/vuna/src/base/TextStore.h names the device")
planted(platform_device_on_path CHECK platform
        PLATFORM_FLAGS "${clean_platform_flags} -isystem ${root}/vuna/device/include"
        EXPECT "${root}/vuna/src/base/Text.cpp is compiled with the device's folder")
# The device reaches the platform's private headers.
planted(device_includes_private CHECK platform
        FILE vuna/device/src/Texts.cpp CONTENT "#include \"base/TextStore.h\""
        EXPECT "${root}/vuna/device/src/Texts.cpp includes the platform's private header base/TextStore.h")
planted(device_includes_private_relatively CHECK platform
        FILE vuna/device/include/vuna/device/Texts.h CONTENT "#include \"../../../../src/base/TextStore.h\""
        EXPECT "${root}/vuna/device/include/vuna/device/Texts.h includes the platform's private header")
planted(device_private_on_path CHECK platform
        DEVICE_FLAGS "${clean_device_flags} -I ${root}/vuna/src"
        EXPECT "${root}/vuna/device/src/Texts.cpp is compiled with the platform's private folder")

file(REMOVE_RECURSE ${root})
if(failures)
  message(FATAL_ERROR "A seam check does not hold as it should:\n${failures}")
endif()
message(STATUS "each seam check passes the clean tree and fails on every planted offence")
