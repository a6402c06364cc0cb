# Read by ctest when it loads the tests (the test include files of cmake/Vrm2.cmake), not at
# configure time: every test's time-out is that of a quiet machine stretched by the suite's wait
# factor of this run, VRM2_TEST_WAIT_FACTOR, which stretches every wait of the tests too
# (tests/support/WaitBudget.h reads it the same way: a plain decimal number from 1 to 100, anything
# else is 1). A test whose waits are stretched so ends within its time-out.

# vrm2_stretched_timeout(<out> <quiet seconds>): <out> is the stretched time-out in whole seconds,
# rounded up.
function(vrm2_stretched_timeout out quiet)
  set(tenths 10)
  if("$ENV{VRM2_TEST_WAIT_FACTOR}" MATCHES "^0*([0-9]+)(\\.([0-9]*))?$")
    set(whole "${CMAKE_MATCH_1}")
    set(digits "${CMAKE_MATCH_3}")
    set(first 0)
    set(rest "")
    if(digits MATCHES "^([0-9])(.*)$")
      set(first "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
    endif()
    string(LENGTH "${whole}" length)
    if(length LESS 4)
      # Tenths, rounded up: the time-out never falls short of the factor the waits use.
      math(EXPR tenths "${whole} * 10 + ${first}")
      if(rest MATCHES "[1-9]")
        math(EXPR tenths "${tenths} + 1")
      endif()
      if(tenths LESS 10 OR tenths GREATER 1000)
        set(tenths 10)
      endif()
    endif()
  endif()
  math(EXPR seconds "(${quiet} * ${tenths} + 9) / 10")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
