# A game's data tree built from text sources with the project's own tools and
# the test key: "X.prop.txt" becomes the property set "X.prop", "X.scene.txt"
# the scene "X.scene", "X.chore.txt", "X.wbox.txt", "X.skl.txt", "X.anm.txt",
# "X.d3dmesh.txt", "X.style.txt", "X.imap.txt", "X.landb.txt",
# "X.langdb.txt" and "X.ptable.txt" the chore, walk boxes, skeleton,
# animation, mesh, style guide, input mapper, node-graph or classic language
# database and phoneme table of that name, "X.dlog.txt", "X.dlg.txt" and
# "X.dss.txt" the node-graph dialog, the classic dialog resource and the
# dialog system settings, "X.font.txt" the font "X.font" that velmora-font
# makes from the TrueType file and options it names, "X.idleprefs.txt" the
# idle slot defaults "X.prop" that the engine's idle preference writer makes
# (velmora-idleprefs), "X.obj"
# the mesh
# "X.d3dmesh", "X.wav.txt", "X.aud.txt" and "X.vox.txt" the sound files that
# velmora-audio makes from the tone arguments they hold (BuildSoundFile.cmake),
# "X.lua" the enciphered "X.lenc" with ENCIPHER_SCRIPTS, and any other file is
# copied. A scene is
# written after every property set of the tree, since the scene tool reads
# the sets its records name.
#   velmora_game_data(SOURCE_DIR OUT_DIR LABEL OUTPUTS_VAR [ENCIPHER_SCRIPTS])
set(VELMORA_BUILD_PROP_FILE ${CMAKE_CURRENT_LIST_DIR}/BuildPropFile.cmake)
set(VELMORA_BUILD_SOUND_FILE ${CMAKE_CURRENT_LIST_DIR}/BuildSoundFile.cmake)

function(velmora_game_data source_dir out_dir label outputs_var)
  cmake_parse_arguments(ARG "ENCIPHER_SCRIPTS" "" "" ${ARGN})
  set(key_env ${CMAKE_COMMAND} -E env VELMORA_KEY_FILE=${CMAKE_SOURCE_DIR}/tests/data/test.key)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*)
  set(props)
  set(scenes)
  set(others)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.prop\\.txt$")
      list(APPEND props ${source})
    elseif(source MATCHES "\\.scene\\.txt$")
      list(APPEND scenes ${source})
    else()
      list(APPEND others ${source})
    endif()
  endforeach()

  set(outputs)
  set(prop_outputs)
  foreach(source IN LISTS props scenes others)
    set(input ${source_dir}/${source})
    string(REGEX REPLACE "\\.(scene|prop)\\.txt$" ".\\1" target_name ${source})
    set(depends ${input})
    if(source MATCHES "\\.prop\\.txt$")
      set(make ${key_env} ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:velmora-prop> -DSOURCE=${input}
               -DOUTPUT=${out_dir}/${target_name} -P ${VELMORA_BUILD_PROP_FILE})
      list(APPEND depends ${VELMORA_BUILD_PROP_FILE} velmora-prop)
    elseif(source MATCHES "\\.scene\\.txt$")
      set(make ${key_env} $<TARGET_FILE:velmora-scene> write ${input} ${out_dir}/${target_name})
      list(APPEND depends velmora-scene ${prop_outputs})
    elseif(source MATCHES "\\.(chore|wbox|skl|anm|d3dmesh|style|imap|landb|langdb|ptable)\\.txt$")
      # Chores, walk boxes, skeletons, animations, meshes, style guides, input
      # mappers, language databases and phoneme tables in the engine's own
      # text forms, each written by its tool.
      string(REGEX REPLACE "\\.txt$" "" target_name ${source})
      get_filename_component(kind ${target_name} LAST_EXT)
      set(tool_of_.chore velmora-chore)
      set(tool_of_.wbox velmora-wbox)
      set(tool_of_.skl velmora-skeleton)
      set(tool_of_.anm velmora-anim)
      set(tool_of_.d3dmesh velmora-mesh)
      set(tool_of_.style velmora-acting)
      set(tool_of_.imap velmora-imap)
      set(tool_of_.landb velmora-lang)
      set(tool_of_.langdb velmora-lang)
      set(tool_of_.ptable velmora-ptable)
      set(make ${key_env} $<TARGET_FILE:${tool_of_${kind}}> write ${input} ${out_dir}/${target_name})
      list(APPEND depends ${tool_of_${kind}})
    elseif(source MATCHES "\\.(dlog|dlg|dss)\\.txt$")
      string(REGEX REPLACE "\\.txt$" "" target_name ${source})
      set(verb write)
      if(source MATCHES "\\.dss\\.txt$")
        set(verb settings)
      endif()
      set(make ${key_env} $<TARGET_FILE:velmora-dlg> ${verb} ${input} ${out_dir}/${target_name})
      list(APPEND depends velmora-dlg)
    elseif(source MATCHES "\\.font\\.txt$")
      # A font rasterized from a TrueType file: the first line that is no
      # comment holds velmora-font make's options and the font's path.
      string(REGEX REPLACE "\\.txt$" "" target_name ${source})
      file(STRINGS ${input} font_lines REGEX "^[^#]")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
      list(GET font_lines 0 font_line)
      separate_arguments(font_arguments UNIX_COMMAND "${font_line}")
      list(GET font_arguments -1 font_file)
      set(make ${key_env} $<TARGET_FILE:velmora-font> make ${font_arguments} ${out_dir}/${target_name})
      list(APPEND depends velmora-font ${font_file})
    elseif(source MATCHES "\\.idleprefs\\.txt$")
      string(REGEX REPLACE "\\.idleprefs\\.txt$" ".prop" target_name ${source})
      set(make ${key_env} $<TARGET_FILE:velmora-idleprefs> write ${input} ${out_dir}/${target_name})
      list(APPEND depends velmora-idleprefs)
    elseif(source MATCHES "\\.(wav|aud|vox)\\.txt$")
      # Sounds are never stored: velmora-audio makes them from their tones.
      string(REGEX REPLACE "\\.txt$" "" target_name ${source})
      set(make ${key_env} ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:velmora-audio> -DSOURCE=${input}
               -DOUTPUT=${out_dir}/${target_name} -P ${VELMORA_BUILD_SOUND_FILE})
      list(APPEND depends ${VELMORA_BUILD_SOUND_FILE} velmora-audio)
    elseif(source MATCHES "\\.obj$")
      string(REGEX REPLACE "\\.obj$" ".d3dmesh" target_name ${source})
      set(make ${key_env} $<TARGET_FILE:velmora-mesh> write ${input} ${out_dir}/${target_name})
      list(APPEND depends velmora-mesh)
    elseif(ARG_ENCIPHER_SCRIPTS AND source MATCHES "\\.lua$")
      string(REGEX REPLACE "\\.lua$" ".lenc" target_name ${source})
      set(make ${key_env} $<TARGET_FILE:velmora-encipher> ${input} ${out_dir}/${target_name})
      list(APPEND depends velmora-encipher)
    else()
      set(make ${CMAKE_COMMAND} -E copy ${input} ${out_dir}/${target_name})
    endif()
    set(output ${out_dir}/${target_name})
    get_filename_component(output_folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${output_folder}
                       COMMAND ${make}
                       DEPENDS ${depends}
                       COMMENT "${label}: ${target_name}")
    list(APPEND outputs ${output})
    if(source MATCHES "\\.prop\\.txt$")
      list(APPEND prop_outputs ${output})
    endif()
  endforeach()
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()
