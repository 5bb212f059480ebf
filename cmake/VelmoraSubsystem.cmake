# One static library per subsystem folder.
#   velmora_subsystem(NAME DEPS lib... LIBS extlib...)
# Sources: every .cpp under the folder except tests/ and fuzz/.
# Tests:   tests/*.cpp -> NAME_tests, run through CTest.
# Fuzzers: fuzz/*.cpp  -> one libFuzzer target each (VELMORA_FUZZ builds).
function(velmora_subsystem NAME)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  set(lib velmora_${NAME})

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz)/")
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    target_include_directories(${lib} PUBLIC ${VELMORA_ENGINE_INCLUDE_DIRS})
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${VELMORA_ENGINE_INCLUDE_DIRS})
    target_link_libraries(${lib} INTERFACE ${ARG_DEPS} ${ARG_LIBS})
  endif()

  if(VELMORA_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests)
      add_executable(${NAME}_tests ${tests})
      target_link_libraries(${NAME}_tests PRIVATE ${lib} ${ARG_TEST_LIBS} GTest::gtest GTest::gmock velmora_testsupport)
      target_compile_definitions(${NAME}_tests PRIVATE
        VELMORA_TEST_DATA_DIR="${VELMORA_TEST_DATA_DIR}"
        VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      gtest_discover_tests(${NAME}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()

  if(VELMORA_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(f ${fuzzers})
      get_filename_component(fname ${f} NAME_WE)
      add_executable(${fname} ${f})
      target_link_libraries(${fname} PRIVATE ${lib})
      target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()
