include(${CMAKE_CURRENT_LIST_DIR}/VelmoraTestsApart.cmake)

# The engine's own executables (the game, the tools, the benchmarks) take the
# global operator new/delete of the tracked heap (Engine/GlobalNew).
function(velmora_engine_binary TARGET)
  if(VELMORA_TRACKED_NEW)
    target_link_libraries(${TARGET} PRIVATE velmora_global_new)
  endif()
endfunction()

# The libraries of the composition root (Engine/Install/EngineInstall.h), in
# its order: X(RenderObjects) is velmora_renderobjects.
function(velmora_root_libraries OUT)
  set(root_file ${CMAKE_SOURCE_DIR}/Engine/Install/EngineInstall.h)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${root_file})
  file(READ ${root_file} root)
  string(REGEX MATCHALL "\n    X\\([A-Za-z]+\\)" rows "${root}")
  set(libraries)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "\n    X\\(([A-Za-z]+)\\)" "\\1" name "${row}")
    string(TOLOWER "${name}" name)
    list(APPEND libraries velmora_${name})
  endforeach()
  if(NOT libraries)
    message(FATAL_ERROR "Engine/Install/EngineInstall.h lists no library")
  endif()
  set(${OUT} ${libraries} PARENT_SCOPE)
endfunction()

# One static library per subsystem folder.
#   velmora_subsystem(NAME [OBJECT] DEPS lib... LIBS extlib...)
# Sources: every .cpp under the folder except tests/ and fuzz/.
# OBJECT:  an object library instead, for folders whose files only register
#          themselves from static constructors (nothing refers to them, so an
#          archive member would be dropped); link it directly into executables.
# Tests:   tests/*.cpp -> NAME_tests, run through CTest. Tests and fuzz
#          targets may also use the composition root (velmora_install) and
#          link TEST_LIBS. A library of the root links, for its tests, the
#          libraries the root installs before it (EngineInstall<eX> installs
#          them), without including their headers.
# Fuzzers: fuzz/*.cpp  -> one target each: libFuzzer's in VELMORA_FUZZ builds
#          (clang), else, in a test build, linked with our replay driver,
#          which runs each seed once (scripts/fuzz --seeds).
# Layers:  every library is listed in velmora-layers.txt in the build folder
#          with what it links; scripts/check-layers reads it to refuse an
#          include of a library that is not among a library's dependencies.
function(velmora_subsystem NAME)
  cmake_parse_arguments(ARG "OBJECT" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  set(lib velmora_${NAME})

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz)/")
  # A sub-folder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(n ${nested})
    get_filename_component(ndir ${n} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${ndir}/")
  endforeach()
  if(srcs)
    if(ARG_OBJECT)
      add_library(${lib} OBJECT ${srcs})
    else()
      add_library(${lib} STATIC ${srcs})
    endif()
    target_include_directories(${lib} PUBLIC ${VELMORA_ENGINE_INCLUDE_DIRS})
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${VELMORA_ENGINE_INCLUDE_DIRS})
    target_link_libraries(${lib} INTERFACE ${ARG_DEPS} ${ARG_LIBS})
  endif()

  string(REPLACE ";" "," layer_deps "${ARG_DEPS};${ARG_LIBS}")
  set(test_libs ${ARG_TEST_LIBS})
  if(NOT NAME STREQUAL "install")
    list(APPEND test_libs velmora_install)
  endif()
  string(REPLACE ";" "," layer_test_libs "${test_libs}")
  # What EngineInstall<eNAME> installs before the library: linked, never
  # included, so not in the layers file.
  velmora_root_libraries(root_libraries)
  list(FIND root_libraries ${lib} root_index)
  if(root_index GREATER 0)
    list(SUBLIST root_libraries 0 ${root_index} installed_before)
    list(APPEND test_libs ${installed_before})
  endif()
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYERS
    "${lib}|${CMAKE_CURRENT_SOURCE_DIR}|${layer_deps}|${layer_test_libs}")
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYER_ROOTS ${VELMORA_ENGINE_INCLUDE_DIRS})
  get_property(deferred GLOBAL PROPERTY VELMORA_LAYERS_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY VELMORA_LAYERS_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmora_write_layers)
  endif()

  if(VELMORA_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests)
      add_executable(${NAME}_tests ${tests})
      velmora_test_unity_groups(${NAME}_tests ${tests})
      target_link_libraries(${NAME}_tests PRIVATE ${lib} ${test_libs} GTest::gtest GTest::gmock velmora_testsupport)
      target_compile_definitions(${NAME}_tests PRIVATE
        VELMORA_TEST_DATA_DIR="${VELMORA_TEST_DATA_DIR}"
        VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      velmora_discover_tests(${NAME}_tests)
    endif()
  endif()

  if(VELMORA_FUZZ OR VELMORA_BUILD_TESTS)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(f ${fuzzers})
      get_filename_component(fname ${f} NAME_WE)
      add_executable(${fname} ${f})
      # Fuzz builds leave the tests out, and with them the test-only
      # support libraries: link the test libraries that exist.
      foreach(test_lib ${test_libs})
        target_link_libraries(${fname} PRIVATE $<TARGET_NAME_IF_EXISTS:${test_lib}>)
      endforeach()
      target_link_libraries(${fname} PRIVATE ${lib})
      if(VELMORA_FUZZ)
        target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
      else()
        target_link_libraries(${fname} PRIVATE velmora_fuzzreplay)
      endif()
    endforeach()
  endif()
endfunction()

# A library's test files compile in eight unity groups, each one translation
# unit that parses gtest and the engine's headers once and compiles the
# templates and inline functions its files share once, and at -Og, which
# optimizes their assertions in a fraction of -O1's time and keeps the
# warnings that need optimization. A file's group follows from its path
# alone, so adding a file never moves another. So a test file must also
# compile beside the others of its group: a file that gives a file-local name
# the meaning another file of its group gives it too renames it, or is listed
# in VELMORA_TESTS_APART (cmake/VelmoraTestsApart.cmake) to compile alone.
# (A fixture in an anonymous namespace is then in an included file, which
# -Wsubobject-linkage takes for a header; each file is in one group only.)
function(velmora_test_unity_groups TARGET)
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${TARGET} PRIVATE -Og -Wno-subobject-linkage)
  foreach(test IN LISTS ARGN)
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${test})
    if(NOT path IN_LIST VELMORA_TESTS_APART)
      string(MD5 hash ${path})
      string(SUBSTRING ${hash} 0 2 byte)
      math(EXPR group "0x${byte} % 8")
      set_source_files_properties(${test} PROPERTIES UNITY_GROUP ${group})
    endif()
  endforeach()
endfunction()

# One line per library: "name|folder|linked,...|test-linked,...", after a
# "roots|folder,..." line naming the folders includes are spelled from.
function(velmora_write_layers)
  get_property(rows GLOBAL PROPERTY VELMORA_LAYERS)
  get_property(roots GLOBAL PROPERTY VELMORA_LAYER_ROOTS)
  list(REMOVE_DUPLICATES roots)
  string(REPLACE ";" "," roots "${roots}")
  string(JOIN "\n" text "roots|${roots}" ${rows})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/velmora-layers.txt CONTENT "${text}\n" @ONLY)
endfunction()
