# Helpers for the kinds of targets of the project.

# Collects the sources of one folder (headers and sources of one unit each).
function(dravent_glob_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# The Qt headers (and the standard headers beneath them) take most of the
# compile time of a unit of this project: each large target parses them once,
# into its precompiled header. <module> is QtCore or QtWidgets.
function(dravent_precompile_qt target module)
  target_precompile_headers(${target} PRIVATE <${module}/${module}> <functional> <map> <memory> <vector>)
endfunction()

# add_dravent_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI]
#                  [LABELS <labels...>] [CHUNK <cases>] [CASE_TIMEOUT <seconds>])
# One GoogleTest executable. When ctest runs, its cases are listed and run in
# chunks of at most CHUNK cases (40 unless given), one process a chunk, as the
# tests <name>/01, <name>/02, ...: `ctest -R <name>` runs the program whole,
# a failing chunk's output names the failed cases, and one case runs alone as
# `bin/<name> --gtest_filter=Suite.Case`. A chunk may take CASE_TIMEOUT
# seconds (15 unless given) for each of its cases, 300 at least.
# GUI tests run on the offscreen platform.
function(add_dravent_test)
  cmake_parse_arguments(T "GUI" "NAME;CHUNK;CASE_TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_CHUNK)
    set(T_CHUNK 40)
  endif()
  if(NOT T_CASE_TIMEOUT)
    set(T_CASE_TIMEOUT 15)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  dravent_autogen_follows_sources(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    DRAVENT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  set(_env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
           "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  # Every test source reads the GoogleTest headers too.
  target_precompile_headers(${T_NAME} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  if(T_GUI)
    list(APPEND _env "QT_QPA_PLATFORM=offscreen")
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test Qt6::Widgets)
    dravent_precompile_qt(${T_NAME} QtWidgets)
    target_precompile_headers(${T_NAME} PRIVATE <QtTest/QtTest>)
  else()
    dravent_precompile_qt(${T_NAME} QtCore)
  endif()
  set(_properties "ENVIRONMENT [==[${_env}]==]")
  if(T_LABELS)
    string(APPEND _properties " LABELS [==[${T_LABELS}]==]")
  endif()
  # The chunks are written again when the program or this setup changes.
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_chunks)
  set(_script ${PROJECT_SOURCE_DIR}/cmake/DraventTestChunks.cmake)
  file(GENERATE OUTPUT ${_base}_include.cmake CONTENT
"if(EXISTS [==[$<TARGET_FILE:${T_NAME}>]==])
  if(NOT EXISTS [==[${_base}.cmake]==] OR
     NOT [==[${_base}.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${T_NAME}>]==] OR
     NOT [==[${_base}.cmake]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE} OR
     NOT [==[${_base}.cmake]==] IS_NEWER_THAN [==[${_script}]==])
    set(TEST_PROGRAM [==[${T_NAME}]==])
    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${T_NAME}>]==])
    set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(CHUNK_FILE [==[${_base}.cmake]==])
    set(CHUNK_SIZE ${T_CHUNK})
    set(CASE_TIMEOUT ${T_CASE_TIMEOUT})
    set(MIN_TIMEOUT 300)
    set(TEST_PROPERTIES [===[${_properties}]===])
    include([==[${_script}]==])
  endif()
  include([==[${_base}.cmake]==])
else()
  add_test([==[${T_NAME}_NOT_BUILT]==] [==[${T_NAME}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()

# add_dravent_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
function(add_dravent_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# A shared library of the project; a library whose folders hold no source yet
# is built from an empty unit so that its dependants link already.
function(add_dravent_library name)
  set(_src ${ARGN})
  if(NOT _src)
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${_empty})
      file(WRITE ${_empty} "// No unit of this library is written yet.\n")
    endif()
    set(_src ${_empty})
  endif()
  add_library(${name} SHARED ${_src})
  dravent_autogen_follows_sources(${name})
  dravent_shared_link_options(${name})
endfunction()

# How the shared libraries are linked. Their classes stay exported, so the
# dynamic loader resolves the libraries' many vtable slots when the program
# starts: a call or address of a function the library defines itself binds
# to that definition at link time (as Qt's own libraries do), and so costs
# the loader no symbol look-up. Data is left to the loader, so that the
# program and the libraries share one copy of every static object. Where the
# linker can, the tens of thousands of relative relocations of the vtables
# are stored packed (a few kilobytes instead of megabytes for the loader to
# read at start-up).
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs,--fatal-warnings" DRAVENT_LINKER_PACKS_RELATIVE_RELOCS)
function(dravent_shared_link_options target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  if(DRAVENT_LINKER_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()

# The moc step runs again when a re-configure changes a target's file list
# (say a new header with Q_OBJECT); by itself it only follows the headers it
# has already seen.
function(dravent_autogen_follows_sources target)
  get_target_property(_sources ${target} SOURCES)
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(_old "")
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
  endif()
  if(NOT "${_old}" STREQUAL "${_sources}")
    file(WRITE ${_list_file} "${_sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# add_dravent_plugin(<name> OUTPUT_NAME <file> UNITS <sources...> ENTRIES <sources...>
#                    [INCLUDES <folders...>] LIBS <targets...>)
# A library the program loads at run time, lib<file>.so beside the program.
# Its units form the static part <name>_units, which its tests and benchmarks
# link; the shared library adds the entry sources and exports only their
# extern "C" entry points (everything else is hidden), so that no class of it
# mixes with a same-named one of the program or of another library.
# The shared library names none of the program's own libraries (kvor_core,
# kvor_views, dravent_model, dravent_ui) as needed: it binds to those the
# process holds already, the program's own copy (the program exports them) or
# the shared ones a test program links. Naming them would load a second copy
# beside the program's, with process-wide services of its own.
set(DRAVENT_PROGRAM_LIBRARIES kvor_core kvor_views dravent_model dravent_ui)
function(add_dravent_plugin name)
  cmake_parse_arguments(P "" "OUTPUT_NAME" "UNITS;ENTRIES;INCLUDES;LIBS" ${ARGN})
  add_library(${name}_units STATIC ${P_UNITS})
  set_target_properties(${name}_units PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name}_units PUBLIC ${P_INCLUDES} ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(${name}_units PUBLIC ${P_LIBS})
  dravent_autogen_follows_sources(${name}_units)
  if(Qt6::Widgets IN_LIST P_LIBS)
    dravent_precompile_qt(${name}_units QtWidgets)
  else()
    dravent_precompile_qt(${name}_units QtCore)
  endif()
  add_library(${name} SHARED ${P_ENTRIES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${P_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The units' archive and those of the project's static helpers by file, so
  # that the program's libraries they link do not come along; the other
  # libraries (Qt, the system's) as they are.
  set(_links $<TARGET_FILE:${name}_units>)
  set(_includes ${P_INCLUDES} ${PROJECT_SOURCE_DIR}/libs ${PROJECT_SOURCE_DIR}/src)
  add_dependencies(${name} ${name}_units)
  foreach(_lib IN LISTS P_LIBS)
    if(_lib IN_LIST DRAVENT_PROGRAM_LIBRARIES)
      continue()
    endif()
    if(TARGET ${_lib})
      get_target_property(_type ${_lib} TYPE)
      get_target_property(_imported ${_lib} IMPORTED)
      if(_type STREQUAL "STATIC_LIBRARY" AND NOT _imported)
        list(APPEND _links $<TARGET_FILE:${_lib}>)
        list(APPEND _includes $<TARGET_PROPERTY:${_lib},INTERFACE_INCLUDE_DIRECTORIES>)
        add_dependencies(${name} ${_lib})
        continue()
      endif()
    endif()
    list(APPEND _links ${_lib})
  endforeach()
  target_include_directories(${name} PRIVATE ${_includes})
  target_link_libraries(${name} PRIVATE ${_links} Qt6::Widgets)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

# The soname of the shared library of the first file of the list (the files
# a find module or pkg-config names for linking): what the program passes the
# system loader when it loads that library at first use.
function(dravent_library_soname out)
  list(GET ARGN 0 _file)
  file(REAL_PATH ${_file} _real)
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "objdump is needed to read the soname of ${_file}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_real} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" _match "${_dump}")
  if(NOT _rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "No soname in ${_real}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
