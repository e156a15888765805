# Checks the sound pack's build settings; a setting that would weaken the download is
# a configure error, not a warning.
function(check_sound_pack_settings)
  if(NOT SOUND_PACK_URL MATCHES "^https://[^/]+/")
    message(FATAL_ERROR "SOUND_PACK_URL (${SOUND_PACK_URL}) must be an https address: "
                        "the pack is fetched over HTTPS only")
  endif()
  if(NOT SOUND_PACK_URL MATCHES "^https://[^/]+/sounds\\.zip$")
    message(WARNING "SOUND_PACK_URL (${SOUND_PACK_URL}) should have the path /sounds.zip")
  endif()
  foreach(setting IN ITEMS SOUND_PACK_MAX_SIZE SOUND_PACK_MAX_UNPACKED_SIZE)
    if(NOT ${setting} MATCHES "^[1-9][0-9]*$" OR ${setting} GREATER 9223372036854775807)
      message(FATAL_ERROR "${setting} (${${setting}}) must be a whole number of bytes above 0")
    endif()
  endforeach()
endfunction()

# `cmake -DSOUND_PACK_URL=... -P SoundPackSettings.cmake` checks one set of settings.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  check_sound_pack_settings()
endif()
