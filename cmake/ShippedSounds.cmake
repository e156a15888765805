# The sound library a build carries (SONVALE_SHIPPED_SOUNDS): the sound designer renders
# it from the recipes in tools/sound-design into SONVALE_SOUND_LIBRARY_DIR (every build,
# cached by recipe, so a build with nothing changed spends a moment on it), the install
# puts it where the program looks beside itself (src/lib/sounds/shipped_library_*.cpp),
# and the build tree gets a link at the same place relative to the built program, so
# that the program plays it from there too.
#   sonvale_shipped_sounds(DESTINATION dir)   the install folder, relative to the prefix
#   sonvale_shipped_sounds_link(path)         where the build tree's link goes
#   sonvale_drop_shipped_sounds_links(path…)  the links of an earlier configuration with the
#                                             library, in a build folder now without it
# SONVALE_SHIPPED_SOUND_LIBRARY names the rendered folder.
set(SONVALE_SOUND_LIBRARY_DIR "${PROJECT_SOURCE_DIR}/build/sound-library" CACHE PATH
  "Where the sound designer renders the shipped library (its files in sounds/, its cache beside them)")
set(SONVALE_SHIPPED_SOUND_LIBRARY "${SONVALE_SOUND_LIBRARY_DIR}/sounds")

function(sonvale_shipped_sounds)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DESTINATION" "")
  # The designer renders one recipe per process; at most six at once, as the build's own
  # jobs are kept on a shared machine.
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  if(cores GREATER 6)
    set(cores 6)
  endif()
  # Builds of several flavours may render into the same folder at once: one at a time.
  find_program(FLOCK flock)
  set(lock)
  if(FLOCK)
    set(lock ${FLOCK} ${SONVALE_SOUND_LIBRARY_DIR}.lock)
  endif()
  add_custom_target(shipped_sounds ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SONVALE_SOUND_LIBRARY_DIR}
    COMMAND ${lock} ${PROJECT_SOURCE_DIR}/tools/sound-design/sound-design --out ${SONVALE_SOUND_LIBRARY_DIR}
            render --quiet --jobs ${cores}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Rendering the sound library (cached by recipe)"
    VERBATIM)
  # The trailing slash installs the folder's contents, not a folder named sounds inside.
  install(DIRECTORY ${SONVALE_SHIPPED_SOUND_LIBRARY}/ DESTINATION ${arg_DESTINATION})
endfunction()

# A build folder switched off keeps no way to the library: its program would find it (the
# linker writes through the program's link into bin/).
function(sonvale_drop_shipped_sounds_links)
  foreach(link IN LISTS ARGN)
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
  endforeach()
endfunction()

function(sonvale_shipped_sounds_link link)
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${SONVALE_SHIPPED_SOUND_LIBRARY} ${link} SYMBOLIC)
endfunction()
