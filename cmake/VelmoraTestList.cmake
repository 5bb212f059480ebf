# Run by CTest (see VelmoraTestDiscovery.cmake), with velmora_program,
# velmora_list_dir and velmora_list_base set: lists the program's tests once
# per build of it and adds them, one CTest test per suite or per test.
if("$ENV{VELMORA_TEST_EACH}" STREQUAL "1")
  set(velmora_list_file "${velmora_list_base}_each.cmake")
else()
  set(velmora_list_file "${velmora_list_base}_suites.cmake")
endif()

if(NOT EXISTS "${velmora_program}")
  add_test([==[${velmora_program}_NOT_BUILT]==] [==[${velmora_program}_NOT_BUILT]==])
  return()
endif()

if(NOT EXISTS "${velmora_list_file}" OR "${velmora_program}" IS_NEWER_THAN "${velmora_list_file}")
  execute_process(COMMAND "${velmora_program}" --gtest_list_tests
    WORKING_DIRECTORY "${velmora_list_dir}"
    TIMEOUT 300
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_error
    RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${velmora_program} failed (${listed}):\n${listing}${listing_error}")
  endif()
  # One line per suite ("Suite." at the start) followed by its tests (two
  # spaces, the name); a parameter's value follows a "#".
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  set(suite "")
  set(suite_has_tests FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT "$ENV{VELMORA_TEST_EACH}" STREQUAL "1" AND NOT suite MATCHES "^DISABLED_")
        string(APPEND content "add_test([==[${suite}]==] [==[${velmora_program}]==] [==[--gtest_filter=${suite}.*]==])\n")
        string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${velmora_list_dir}]==])\n")
      endif()
    elseif(line MATCHES "^  ([^ ]+)$" AND "$ENV{VELMORA_TEST_EACH}" STREQUAL "1")
      set(name "${suite}.${CMAKE_MATCH_1}")
      string(APPEND content "add_test([==[${name}]==] [==[${velmora_program}]==] [==[--gtest_filter=${name}]==])\n")
      if(name MATCHES "(^|\\.)DISABLED_")
        string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
      endif()
      string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${velmora_list_dir}]==] SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    endif()
  endforeach()
  file(WRITE "${velmora_list_file}" "${content}")
endif()
include("${velmora_list_file}")
