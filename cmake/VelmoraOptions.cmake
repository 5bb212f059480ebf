# Flags every target of the engine is built with.
add_compile_options(-Wall -Wextra -ffp-contract=off
  $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)

if(VELMORA_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # Position-dependent: the loader is spared the million relocations of the
  # sanitizers' metadata at each of the thousands of test process starts, and
  # each of the eighty-odd programs is some 70 MB smaller on disk. (The exit
  # scan crashes once seen in such programs came from the drivers' modules
  # unloaded before it: intercept_tls_get_addr=0 and the test programs'
  # modules kept loaded, tests/support/DriverModules.cpp, answer them.)
  add_link_options(-fsanitize=address,undefined -no-pie)
endif()

if(VELMORA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VELMORA_SANITIZE OR VELMORA_TSAN)
  # The test builds link dozens of large programs; lld links them in a
  # fraction of ld.bfd's time.
  add_link_options(-fuse-ld=lld)
endif()

if(VELMORA_FUZZ)
  # Instrument the engine for coverage; only the fuzz targets link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
