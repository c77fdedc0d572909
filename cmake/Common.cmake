# Options every target of the project links through `common_cfg`.
add_library(common_cfg INTERFACE)
target_compile_features(common_cfg INTERFACE cxx_std_20)
target_compile_options(common_cfg INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  # Narrow literals are GBK at run time, like the system's files and wire texts.
  # GB18030 is used as the name: it keeps every GBK character at its GBK bytes and
  # also holds the few characters of the standard headers (the "µs" of <chrono>)
  # that plain GBK cannot, which every QObject header pulls in.
  $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8 -fexec-charset=GB18030>)
target_compile_definitions(common_cfg INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
# Debug information of the optimised build (RelWithDebInfo, what ./test, ./run
# and the sanitizer and fuzz scripts build): line tables with the functions
# and their inlined calls (-g1), so a backtrace from a core file, gdb or a
# sanitizer names every frame with its file and line. Left out are the types
# and the locals, which an -O2 build mostly reports as optimised out anyway;
# they were four fifths of every object and the most of the compile's and the
# linker's memory. A debugging session uses the Debug build, or -g here.
set(TVORK_DEBUG_INFO "-g1" CACHE STRING "Debug information option of the RelWithDebInfo build")
if(TVORK_DEBUG_INFO)
  separate_arguments(_tvork_debug_info UNIX_COMMAND "${TVORK_DEBUG_INFO}")
  target_compile_options(common_cfg INTERFACE $<$<CONFIG:RelWithDebInfo>:${_tvork_debug_info}>)
endif()
# A warning of the project's compiler (g++) fails the build, so none slips in
# unseen; clang (the fuzz build) reports its own without stopping.
option(TVORK_WERROR "Compiler warnings of g++ fail the build" ON)
if(TVORK_WERROR)
  target_compile_options(common_cfg INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Werror>)
endif()
# The linker: lld links a program in a third of the processor time of the
# default ld.bfd (the debug information of the libraries is most of what it
# reads; there are over a hundred test programs); gold where lld is missing.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TVORK_HAS_LLD)
if(TVORK_HAS_LLD)
  target_link_options(common_cfg INTERFACE -fuse-ld=lld)
else()
  check_linker_flag(CXX -fuse-ld=gold TVORK_HAS_GOLD)
  if(TVORK_HAS_GOLD)
    target_link_options(common_cfg INTERFACE -fuse-ld=gold)
  endif()
endif()
target_include_directories(common_cfg INTERFACE ${PROJECT_SOURCE_DIR}/src)
# The thread build leaves the threads Qt starts for itself unchecked (see the
# source); each program, and no library, compiles it, as the program's
# definition of pthread_create must come before the sanitizer's.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
  target_sources(common_cfg INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${PROJECT_SOURCE_DIR}/cmake/TsanQtThreads.cpp>)
  target_link_libraries(common_cfg INTERFACE ${CMAKE_DL_LIBS})
endif()
# Static libraries as thin archives: the archive lists the objects where they
# lie instead of copying them, so no library is written twice and every
# linker reads the objects themselves.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Precompiled headers, each built once and reused by every test program of
# its kind: GoogleTest with the standard library, and with the Qt widget
# headers for the programs that use widgets. The libraries use none: a
# precompiled header of Qt's widget headers is some 140 MB that every unit
# maps and pages in, which cost more than most library sources save by not
# reading those headers (a source that draws or lays out a dialog without it
# took 2 to 3 s less processor time, only a few heavy dialogs took more).
function(tvork_add_pch name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(${name} PRIVATE common_cfg ${P_LIBS})
  set(headers)
  foreach(h IN LISTS P_HEADERS)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Compile options of the test programs' own sources (and of their support
# libraries and precompiled headers, which must match). Light optimisation
# and line tables only: the test sources are most of the build, and their
# debug information was most of its objects.
set(TVORK_TEST_COMPILE_OPTIONS "-O1 -g1" CACHE STRING "Compile options of the test sources")
function(tvork_test_options target)
  if(TVORK_TEST_COMPILE_OPTIONS)
    separate_arguments(opts UNIX_COMMAND "${TVORK_TEST_COMPILE_OPTIONS}")
    target_compile_options(${target} PRIVATE ${opts})
  endif()
endfunction()

# tvork_unity(<target> [SEPARATE <sources>...]): the target compiles its
# sources in groups of up to eight per unit (CMake's unity build), so the Qt
# and standard headers they include are read, and their templates
# instantiated, once per group instead of once per source. The sources after
# SEPARATE (paths from the calling folder) are compiled alone: they define
# local helpers under the names of another source's. A source with its own
# compile options is always compiled alone.
function(tvork_unity target)
  cmake_parse_arguments(U "" "" "SEPARATE" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(U_SEPARATE)
    set_source_files_properties(${U_SEPARATE} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  # A type of a source's anonymous namespace used by a class of that source
  # is fine: the group's unit includes the source once, it is no header
  # shared by several units.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# tvork_add_test(NAME <name> COMMAND <program or target> [args...]): a test
# of CTest run under the watchdog (tests/support/TestWatchdog.cpp), which
# ends the program only when it hangs: when it has begun or ended no case
# (any program else: written nothing) for TVORK_TEST_SILENCE seconds on a
# quiet machine, a figure that grows with the load while the program runs.
# It outlasts the longest wait a case makes (a child's ready line, two
# minutes), so a case that fails to see something says so itself; and it
# ends a hang on a loaded two-core CI machine in about ten minutes, well
# inside the run's time. CTest's own limit (TVORK_TEST_BACKSTOP seconds, the
# same at any load) only backs the watchdog up and is never reached by a
# program that goes on with its cases.
set(TVORK_TEST_SILENCE 180 CACHE STRING "Seconds on a quiet machine a test program may begin or end no case before it counts as hung")
set(TVORK_TEST_BACKSTOP 21600 CACHE STRING "CTest's limit of a test program in seconds, behind the watchdog")
function(tvork_add_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND" ${ARGN})
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${T_NAME} COMMAND $<TARGET_FILE:test_watchdog> ${TVORK_TEST_SILENCE} ${program} ${T_COMMAND})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${TVORK_TEST_BACKSTOP})
endfunction()

# One test program per call; registered with CTest. Extra arguments after
# SOURCES are sources, after LIBS the libraries, after LABELS test labels,
# after RESOURCE_LOCK the CTest resources the test locks. GUI: the program
# creates the widget application object before the tests run (its own main);
# the others run on GoogleTest's main and need no widgets. The sources are
# compiled in groups (tvork_unity); those after SEPARATE (also named after
# SOURCES) alone. SHARDS N runs the program as N tests of CTest
# (name_0 .. name_N-1), each a share of its cases.
function(add_unit_test name)
  cmake_parse_arguments(T "GUI" "SHARDS" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;SEPARATE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tvork_unity(${name} SEPARATE ${T_SEPARATE})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE common_cfg test_support_gui ${T_LIBS} test_gui_main GTest::gtest)
    target_precompile_headers(${name} REUSE_FROM tvork_test_gui_pch)
  else()
    target_link_libraries(${name} PRIVATE common_cfg test_support ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_precompile_headers(${name} REUSE_FROM tvork_test_pch)
  endif()
  tvork_test_options(${name})
  tvork_record_test(${name})
  set(env "QT_QPA_PLATFORM=offscreen;TVORK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TVORK_BINARY_DIR=${PROJECT_BINARY_DIR}")
  # A long program runs as SHARDS tests of CTest, each a share of its cases
  # (GoogleTest's sharding), so that they run side by side.
  set(tests ${name})
  if(T_SHARDS GREATER 1)
    set(tests "")
    math(EXPR last "${T_SHARDS} - 1")
    foreach(i RANGE ${last})
      list(APPEND tests ${name}_${i})
    endforeach()
  endif()
  set(i 0)
  foreach(test IN LISTS tests)
    tvork_add_test(NAME ${test} COMMAND ${name})
    if(T_SHARDS GREATER 1)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
      math(EXPR i "${i} + 1")
    else()
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
    endif()
    if(T_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_RESOURCE_LOCK)
      set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    endif()
  endforeach()
endfunction()

function(add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE common_cfg ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
