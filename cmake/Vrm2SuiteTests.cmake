# Run after a test program is built: lists its tests and writes one ctest test per GoogleTest
# suite, which runs the whole suite in one process. A process per test spent most of the
# suite's time starting programs (about half a second each: the program's libraries, Qt).
#
# -DPROGRAM=<program> -DOUT=<file to write> -DPREFIX=<name prefix> -DLABEL=<label>
# -DTIMEOUT=<seconds per test> -DWORKDIR=<directory the tests run in>
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${rc}):\n${errors}")
endif()

# "Suite." starts a suite (typed suites add "  # TypeParam = ..."), "  Name" is one of its tests.
string(REGEX REPLACE "[;\\\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      if(NOT DEFINED count_${suite})
        set(count_${suite} 0)
        list(APPEND suites "${suite}")
      endif()
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  # The per-test bound for every test, at least 4 and at most 15 minutes on a quiet machine: a
  # suite shares the processor with many others when the machine is loaded (sixteen on two cores
  # beside `stress` took a one-test suite past a minute), and a hang still ends. ctest stretches it
  # by the run's wait factor when it loads the tests (cmake/Vrm2TestTimeout.cmake, included first).
  math(EXPR bound "${TIMEOUT} * ${count_${suite}}")
  if(bound LESS 240)
    set(bound 240)
  elseif(bound GREATER 900)
    set(bound 900)
  endif()
  string(APPEND script
    "add_test([=[${PREFIX}${suite}]=] \"${PROGRAM}\" [=[--gtest_filter=${suite}.*]=])\n"
    "vrm2_stretched_timeout(vrm2_timeout ${bound})\n"
    "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES LABELS \"${LABEL}\" TIMEOUT \${vrm2_timeout}"
    " WORKING_DIRECTORY \"${WORKDIR}\""
    " ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1\")\n")
endforeach()
file(WRITE "${OUT}.new" "${script}")
file(RENAME "${OUT}.new" "${OUT}")
