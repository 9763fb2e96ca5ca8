# Installs the build into a scratch prefix, builds the consumer project
# against it with find_package(Tavro), runs it and checks what it prints;
# then builds the host app the README shows, from the README's own code
# blocks (each one follows a "<!-- consumer: FILE -->" line).
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, LINKER_FLAGS, README.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_step(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build
  -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_step(${WORK_DIR}/build/consumer)

set(expected "21|1 Main St\nSpringfield\n")
if(NOT step_output STREQUAL expected)
  message(FATAL_ERROR "consumer printed '${step_output}', expected '${expected}'")
endif()
message(STATUS "installed package works: ${step_output}")

# The README's host app: its CMakeLists.txt and main.cpp, as the README shows them.
file(READ ${README} readme)
set(readme_consumer ${WORK_DIR}/readme-consumer)
foreach(name CMakeLists.txt main.cpp)
  string(FIND "${readme}" "<!-- consumer: ${name} -->" marker)
  if(marker EQUAL -1)
    message(FATAL_ERROR "${README} has no \"<!-- consumer: ${name} -->\" block")
  endif()
  string(SUBSTRING "${readme}" ${marker} -1 rest)
  string(REGEX MATCH "```[a-z]*\n(.*)" fenced "${rest}")
  string(FIND "${CMAKE_MATCH_1}" "```" end)
  if(fenced STREQUAL "" OR end EQUAL -1)
    message(FATAL_ERROR "the block after \"<!-- consumer: ${name} -->\" in ${README} is not a closed code block")
  endif()
  string(SUBSTRING "${CMAKE_MATCH_1}" 0 ${end} code)
  file(WRITE ${readme_consumer}/${name} "${code}")
endforeach()
run_step(${CMAKE_COMMAND} -S ${readme_consumer} -B ${readme_consumer}/build
  -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
run_step(${CMAKE_COMMAND} --build ${readme_consumer}/build)
if(NOT EXISTS ${readme_consumer}/build/my-ad-app)
  message(FATAL_ERROR "the README's host app was not built")
endif()
message(STATUS "the README's host app builds against the installed package")
