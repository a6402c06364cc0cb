# Small helpers shared by every CMakeLists.txt of the project.
include(GoogleTest)

# Adds every direct sub-folder of <parent> that holds a CMakeLists.txt,
# in name order (plus <parent> itself when it has one).
function(vrm2_add_subdirectories parent)
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${parent})
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${parent})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${parent}/${child})
    endif()
  endforeach()
endfunction()

# The .cpp files of the calling folder (not of its sub-folders); a new file joins
# the build at the next build without any edit.
macro(vrm2_glob_sources var)
  file(GLOB ${var} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
endmacro()

# vrm2_library(<target> SOURCES ... LIBS ...)
# Creates the static library on first call, adds sources on later calls, so
# several folders can feed one library (vrm2_base = core + controls).
function(vrm2_library target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(NOT TARGET ${target})
    add_library(${target} STATIC)
    set_property(GLOBAL APPEND PROPERTY VRM2_LIBRARIES ${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Threads::Threads)
  endif()
  target_sources(${target} PRIVATE ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(${target} PRIVATE ${A_LIBS})
  endif()
  if(A_PUBLIC_LIBS)
    target_link_libraries(${target} PUBLIC ${A_PUBLIC_LIBS})
  endif()
endfunction()

# vrm2_keep_own_objects(<source>...): a test program that compiles a library's
# source itself (e.g. under a sanitizer) links its object in place of the
# library's copy. That works only while the library keeps that file in an object
# of its own: in a unity batch, the batch's other files would pull the batch in
# and define the file's symbols twice. Files of tests/ are left alone.
function(vrm2_keep_own_objects)
  get_property(libraries GLOBAL PROPERTY VRM2_LIBRARIES)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src} AND NOT src MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
      set_source_files_properties(${src} TARGET_DIRECTORY ${libraries}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vrm2_test(<label> SOURCES ... LIBS ... [TIMEOUT s] [PREFIX p] [PER_TEST] [RESOURCE r])
# One GoogleTest program per library, labelled with its folder so that
# `ctest -L <label>` runs one library's tests. Each suite is one ctest test that runs
# in a process of its own; PER_TEST makes each test one (the scenarios, which start a
# whole terminal and must not share a process). Every test has a time-out (TIMEOUT per
# test, that of a quiet machine: ctest stretches it by the run's wait factor, see
# cmake/Vrm2TestTimeout.cmake). PREFIX goes before each name, so a second program may run the
# same test sources (a sanitizer build of them) without clashing names. RESOURCE (with PER_TEST): each test takes one
# slot of that resource while it runs, so that no more of them run at once than the resource spec
# file given to ctest has slots (scripts/test writes one; without it ctest does not bound them).
function(vrm2_test label)
  cmake_parse_arguments(A "PER_TEST" "TIMEOUT;PREFIX;RESOURCE" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 60)
  endif()
  set(target test_${label})
  string(REPLACE "-" "_" target ${target})
  vrm2_keep_own_objects(${A_SOURCES})
  # XdgSandbox keeps every test program off the real desktop. The web engine refuses to start as
  # root (CI) with its sandbox on, so every program that may start it runs with the sandbox off.
  add_executable(${target} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/XdgSandbox.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE VRM2_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Test code is compiled for build speed; the libraries under test keep -O2.
  target_compile_options(${target} PRIVATE -O1)
  if(A_PER_TEST)
    set(resources "")
    if(A_RESOURCE)
      set(resources RESOURCE_GROUPS "${A_RESOURCE}:1")
    endif()
    gtest_discover_tests(${target}
      TEST_PREFIX "${A_PREFIX}"
      DISCOVERY_MODE PRE_TEST
      # Listing the tests starts the program: an instrumented one on a loaded machine took more than
      # the default 5 s, and a failed listing stops ctest before it runs anything.
      DISCOVERY_TIMEOUT 120
      # The properties reach set_tests_properties as one flat list, in which a list value splits
      # apart (its second item is read as a property name): ENVIRONMENT holds one variable here,
      # and XdgSandbox turns the web engine's sandbox off in the program itself.
      PROPERTIES LABELS ${label} TIMEOUT ${A_TIMEOUT} ${resources}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    # Read by ctest after the listing above has added the tests (and named them in
    # <target>_TESTS): their time-out stretched by the run's wait factor.
    set(stretch ${CMAKE_CURRENT_BINARY_DIR}/${target}_timeouts.cmake)
    file(WRITE ${stretch}
      "include(\"${PROJECT_SOURCE_DIR}/cmake/Vrm2TestTimeout.cmake\")\n"
      "vrm2_stretched_timeout(vrm2_timeout ${A_TIMEOUT})\n"
      "foreach(vrm2_test IN LISTS ${target}_TESTS)\n"
      "  set_tests_properties(\"\${vrm2_test}\" PROPERTIES TIMEOUT \${vrm2_timeout})\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${stretch})
    return()
  endif()
  # The listing is its own build step, redone when the program, the listing script or its
  # arguments change: a step run only after linking kept a suite's old time-out in a build
  # whose program was not relinked.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(OUTPUT ${suites}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUT=${suites} -DPREFIX=${A_PREFIX}
            -DLABEL=${label} -DTIMEOUT=${A_TIMEOUT} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/Vrm2SuiteTests.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/Vrm2SuiteTests.cmake
    COMMENT "Listing the test suites of ${target}"
    VERBATIM)
  add_custom_target(${target}_suites ALL DEPENDS ${suites})
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
    "include(\"${PROJECT_SOURCE_DIR}/cmake/Vrm2TestTimeout.cmake\")\n"
    "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# vrm2_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program, built by
# scripts/test and run only by scripts/bench.
function(vrm2_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(target bench_${name})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY VRM2_BENCHMARKS ${target})
endfunction()

# Qt settings for a target that uses Qt: no keyword macros (signals/slots/emit
# clash with program names) and automoc. No precompiled header: with g++ a header
# of the Qt modules is 140-300 MB that every compile loads, and a clean build
# measured faster without it (16.5 against 27 CPU-minutes).
function(vrm2_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
endfunction()
