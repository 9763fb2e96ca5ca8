# tavro_gtest(TARGET PREFIX [TIMEOUT seconds])
#
# Registers a GoogleTest program with ctest. By default every test is a ctest
# test of its own ("<PREFIX><Suite>.<Test>"), so that one can be run and
# reported alone.
#
# With TAVRO_TEST_SHARDS=N (N > 0) the program is instead run as N ctest
# tests ("<PREFIX>shard.<i>of<N>"), each running every Nth of its tests in one
# process (GoogleTest's own sharding). A program built with the sanitizers
# takes a fifth of a second to start and to check for leaks at its end; run
# once per test that is most of what the sanitizer pass spends, so
# scripts/test shards that pass. A failure is then reported by the shard,
# with the failing test's name and output in the shard's log.
set(TAVRO_TEST_SHARDS 0 CACHE STRING "Run each test program as this many ctest tests (0: one ctest test per test)")

function(tavro_gtest target prefix)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "TIMEOUT" "")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(TAVRO_TEST_SHARDS GREATER 0)
    math(EXPR last "${TAVRO_TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      set(name "${prefix}shard.${index}of${TAVRO_TEST_SHARDS}")
      add_test(NAME ${name} COMMAND $<TARGET_FILE:${target}>)
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${TAVRO_TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT ${ARG_TIMEOUT})
    endforeach()
  else()
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
