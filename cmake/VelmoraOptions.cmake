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
  # Every test is a process of its own, started some 2 400 times a run: a
  # position-dependent program spares the loader the million relocations of
  # the sanitizers' metadata at each start.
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
