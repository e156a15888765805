# Runs the sound pack's settings check on a table of settings; each must pass or fail
# as listed. Usage: cmake -DCHECK=<SoundPackSettings.cmake> -P this file.
set(cases
  "pass|https://sounds.example.org/sounds.zip|1073741824|4294967296"
  "pass|https://127.0.0.1:47832/sounds.zip|1|1"
  "fail|http://sounds.example.org/sounds.zip|1073741824|4294967296"
  "fail|ftp://sounds.example.org/sounds.zip|1073741824|4294967296"
  "fail|sounds.example.org/sounds.zip|1073741824|4294967296"
  "fail|https://sounds.example.org/sounds.zip|1G|4294967296"
  "fail|https://sounds.example.org/sounds.zip|1073741824|0"
  "fail|https://sounds.example.org/sounds.zip|1073741824|-1"
)
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 expected)
  list(GET fields 1 url)
  list(GET fields 2 max_size)
  list(GET fields 3 max_unpacked)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOUND_PACK_URL=${url} -DSOUND_PACK_MAX_SIZE=${max_size}
            -DSOUND_PACK_MAX_UNPACKED_SIZE=${max_unpacked} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(outcome pass)
  else()
    set(outcome fail)
  endif()
  if(NOT outcome STREQUAL expected)
    message(SEND_ERROR "expected ${expected}, got ${outcome}: ${case}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) wrong")
endif()
