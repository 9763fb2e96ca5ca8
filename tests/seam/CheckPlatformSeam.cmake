# Fails when the platform (vuna/) and the device's controls (vuna/device/)
# reach into each other past the platform's public headers. The platform
# declares what the device sets and observes (vuna/include/vuna/hooks/) and
# never sees the device; the device uses the platform's public headers only.
# Variables: PLATFORM_DIR (vuna/), DEVICE_DIR (vuna/device/), COMPILE_COMMANDS
# (compile_commands.json of the build).
include(${CMAKE_CURRENT_LIST_DIR}/SeamChecks.cmake)

set(platform_public ${PLATFORM_DIR}/include)
set(platform_private ${PLATFORM_DIR}/src)
set(problems "")

# 1. No header or source of the platform names the device's headers or
#    namespace (a friend, a forward declaration or an include alike).
file(GLOB_RECURSE platform_files ${platform_public}/* ${platform_private}/*)
seam_refuse_names("${platform_files}" "vuna/device/|VunaDevice" "names the device")

# 2. No source of the device includes a private header of the platform,
#    whether by family ("base/Clock.h") or by a relative path.
file(GLOB_RECURSE device_files ${DEVICE_DIR}/*.h ${DEVICE_DIR}/*.hpp ${DEVICE_DIR}/*.cpp)
foreach(file ${device_files})
  file(STRINGS ${file} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  get_filename_component(file_dir ${file} DIRECTORY)
  foreach(line ${include_lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
    get_filename_component(beside ${included} ABSOLUTE BASE_DIR ${file_dir})
    seam_path_under(${beside} ${platform_private} relative_reach)
    if(EXISTS ${platform_private}/${included} OR relative_reach)
      string(APPEND problems "  ${file} includes the platform's private header ${included}\n")
    endif()
  endforeach()
endforeach()

# 3. The platform is compiled without the device's headers on its include
#    path, and the device without the platform's private headers on its own.
seam_read_commands(${COMPILE_COMMANDS} units)
set(platform_units 0)
set(device_units 0)
foreach(unit IN LISTS units)
  seam_unit_file(${unit} file)
  if(file MATCHES "^${platform_private}/")
    math(EXPR platform_units "${platform_units} + 1")
    seam_refuse_include_dir(${unit} ${DEVICE_DIR} "the device's folder")
  elseif(file MATCHES "^${DEVICE_DIR}/")
    math(EXPR device_units "${device_units} + 1")
    seam_refuse_include_dir(${unit} ${platform_private} "the platform's private folder")
  endif()
endforeach()
if(platform_units EQUAL 0 OR device_units EQUAL 0)
  string(APPEND problems "  ${COMPILE_COMMANDS} holds ${platform_units} platform and ${device_units} device compile commands: "
                         "both are needed to check the include paths\n")
endif()

if(problems)
  message(FATAL_ERROR "The platform and the device reach past the platform's public headers:\n${problems}")
endif()
message(STATUS "the platform sees no device and the device only the platform's public headers "
               "(${platform_units} platform and ${device_units} device sources checked)")
