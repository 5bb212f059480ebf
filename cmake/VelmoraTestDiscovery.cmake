# velmora_discover_tests(TARGET): the tests of a GoogleTest program, listed
# when CTest runs (the program's own --gtest_list_tests, again only after it
# was rebuilt).
#
# Every CTest test is one process, and a sanitized test program spends about
# a second of processor time starting and ending: started once per test that
# was most of the test step. So by default each test suite (Suite.*) is one
# CTest test; a failure's output names the test inside it. With
# VELMORA_TEST_EACH=1 in CTest's environment (scripts/test -R sets it) each
# test is its own CTest test named Suite.Test, so that a regular expression
# picks single tests. Disabled tests stay disabled either way.
set(VELMORA_TEST_DISCOVERY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelmoraTestList.cmake)

function(velmora_discover_tests target)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(include_file "${base}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(velmora_program [==[$<TARGET_FILE:${target}>]==])
set(velmora_list_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(velmora_list_base [==[${base}]==])
include([==[${VELMORA_TEST_DISCOVERY_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
