# Run by ctest (included from a test program's include file, see
# add_dravent_test): lists the cases of one GoogleTest program and registers
# them as chunks, each one process that runs up to CHUNK_SIZE cases through
# --gtest_filter. The list is made again only when the program is newer.
#
# A sanitized process takes about a second to start (the loader binds the
# project's and Qt's libraries, Qt and the sanitizers initialise, LeakSanitizer
# scans the heap at exit): a process per case cost more than the cases.
#
# Variables: TEST_PROGRAM (the target's name), TEST_EXECUTABLE, CHUNK_SIZE,
# CHUNK_FILE (the generated test list), TEST_WORKING_DIR, TEST_PROPERTIES
# (property names and values as CMake source text, written into every
# chunk's set_tests_properties), CASE_TIMEOUT (seconds a case may take) and
# MIN_TIMEOUT (seconds a chunk may take at least).

function(dravent_write_chunks)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 120
    RESULT_VARIABLE _rc
    OUTPUT_VARIABLE _out
    ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    # A program that cannot list its cases fails as one test, with its output.
    string(REPLACE "\n" "\n#   " _shown "${_out}${_err}")
    file(WRITE "${CHUNK_FILE}"
      "# ${TEST_EXECUTABLE} --gtest_list_tests failed (${_rc}):\n#   ${_shown}\n"
      "add_test([==[${TEST_PROGRAM}/list]==] [==[${TEST_EXECUTABLE}]==] --gtest_list_tests)\n")
    return()
  endif()

  # The listing: "Suite." lines (a type parameter after "  #"), then one
  # "  Case" line per case (a value parameter after "  #").
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_cases)
  set(_suite "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "  #.*" "" _line "${_line}")
    if(_line MATCHES "^  ([^ ]+)$")
      set(_case "${CMAKE_MATCH_1}")
      # Disabled cases stay out, as GoogleTest leaves them out of a run.
      if(NOT _case MATCHES "^DISABLED_" AND NOT _suite MATCHES "^(.*/)?DISABLED_")
        list(APPEND _cases "${_suite}${_case}")
      endif()
    elseif(_line MATCHES "^([^ ]+\\.)$")
      set(_suite "${CMAKE_MATCH_1}")
      set("_total_${_suite}" 0)
    endif()
  endforeach()
  # The number of listed (enabled) cases of each suite, to know whether a
  # chunk holds a suite whole.
  foreach(_name IN LISTS _cases)
    string(REGEX REPLACE "^([^.]*\\.).*" "\\1" _s "${_name}")
    math(EXPR "_total_${_s}" "${_total_${_s}} + 1")
  endforeach()

  list(LENGTH _cases _n)
  set(_content "# ${_n} cases of ${TEST_EXECUTABLE}, ${CHUNK_SIZE} a process at most.\n")
  if(_n EQUAL 0)
    file(WRITE "${CHUNK_FILE}" "${_content}")
    return()
  endif()
  math(EXPR _chunks "(${_n} + ${CHUNK_SIZE} - 1) / ${CHUNK_SIZE}")
  # Even chunks: 95 cases in chunks of 40 run as 32, 32 and 31.
  math(EXPR _per "(${_n} + ${_chunks} - 1) / ${_chunks}")
  string(LENGTH "${_chunks}" _width)

  set(_index 0)
  set(_i 0)
  while(_i LESS _n)
    math(EXPR _index "${_index} + 1")
    math(EXPR _end "${_i} + ${_per}")
    if(_end GREATER _n)
      set(_end ${_n})
    endif()
    # The filter names a suite by "Suite.*" where the chunk holds all of it.
    set(_filter)
    set(_pending_suite "")
    set(_pending)
    set(_j ${_i})
    while(_j LESS _end)
      list(GET _cases ${_j} _name)
      string(REGEX REPLACE "^([^.]*\\.).*" "\\1" _s "${_name}")
      if(NOT _s STREQUAL _pending_suite)
        dravent_flush_suite()
        set(_pending_suite "${_s}")
      endif()
      list(APPEND _pending "${_name}")
      math(EXPR _j "${_j} + 1")
    endwhile()
    dravent_flush_suite()
    list(JOIN _filter ":" _filter)
    math(EXPR _cases_here "${_end} - ${_i}")
    math(EXPR _timeout "${CASE_TIMEOUT} * ${_cases_here}")
    if(_timeout LESS MIN_TIMEOUT)
      set(_timeout ${MIN_TIMEOUT})
    endif()

    set(_number "000000${_index}")
    string(LENGTH "${_number}" _len)
    math(EXPR _from "${_len} - ${_width}")
    string(SUBSTRING "${_number}" ${_from} ${_width} _number)
    set(_test "${TEST_PROGRAM}/${_number}")
    string(APPEND _content
      "add_test([==[${_test}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_filter}]==])\n"
      "set_tests_properties([==[${_test}]==] PROPERTIES ${TEST_PROPERTIES} TIMEOUT ${_timeout}"
      " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==])\n")
    set(_i ${_end})
  endwhile()
  file(WRITE "${CHUNK_FILE}" "${_content}")
endfunction()

# Moves the pending cases of one suite into the filter: "Suite.*" if they are
# all of it, else their names.
macro(dravent_flush_suite)
  if(_pending)
    list(LENGTH _pending _k)
    if(_k EQUAL "${_total_${_pending_suite}}")
      list(APPEND _filter "${_pending_suite}*")
    else()
      list(APPEND _filter ${_pending})
    endif()
    set(_pending)
  endif()
endmacro()

dravent_write_chunks()
