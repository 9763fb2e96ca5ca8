# Installs the build into a scratch prefix, builds the consumer project
# against it with find_package(Tavro), runs it and checks what it prints.
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, LINKER_FLAGS.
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
