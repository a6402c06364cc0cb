# Run by ctest: clang's syntax check (-fsyntax-only, with the fuzz build's options) over one share of
# the compile units that the fuzz build compiles with clang, taken from this build's
# compile_commands.json, so a change that g++ takes and clang refuses (or warns about) fails the
# suite rather than only scripts/fuzz. The share is every unit whose index in the selection modulo
# COUNT is INDEX, so COUNT tests of this script run side by side under ctest -j.
#
# -DCLANG=<clang++> -DCOMMANDS=<compile_commands.json> -DTARGETS=<target;target...> -DINDEX=<n>
# -DCOUNT=<n> -DOPTIONS=<option;option...>
if(NOT CLANG)
  message(FATAL_ERROR "clang++ was not found when the build was configured: the fuzz build's check needs "
                      "it (scripts/install-deps installs it), then configure again")
endif()
file(READ "${COMMANDS}" json)
string(JSON total LENGTH "${json}")
list(JOIN TARGETS "|" alternatives)
set(selected 0)
set(checked 0)
set(failures "")
math(EXPR last "${total} - 1")
foreach(i RANGE ${last})
  string(JSON command GET "${json}" ${i} command)
  string(JSON directory GET "${json}" ${i} directory)
  # A unit of a target is compiled into <folder>/CMakeFiles/<target>.dir/.
  if(NOT command MATCHES " -o [^ ]*CMakeFiles/(${alternatives})\\.dir/")
    continue()
  endif()
  math(EXPR share "${selected} % ${COUNT}")
  math(EXPR selected "${selected} + 1")
  if(NOT share EQUAL INDEX)
    continue()
  endif()
  separate_arguments(args UNIX_COMMAND "${command}")
  # The compiler, the object it writes and -c give way to clang's check.
  list(POP_FRONT args)
  list(FIND args "-o" at)
  if(at GREATER_EQUAL 0)
    list(REMOVE_AT args ${at})
    list(REMOVE_AT args ${at})
  endif()
  list(REMOVE_ITEM args "-c")
  execute_process(COMMAND "${CLANG}" ${args} ${OPTIONS} -fsyntax-only
                  WORKING_DIRECTORY "${directory}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  math(EXPR checked "${checked} + 1")
  if(NOT rc EQUAL 0 OR err MATCHES "(error|warning):" OR out MATCHES "(error|warning):")
    list(GET args -1 unit)
    string(APPEND failures "\n== ${unit}\n${out}${err}")
  endif()
endforeach()
if(selected EQUAL 0)
  message(FATAL_ERROR "no compile unit of ${TARGETS} in ${COMMANDS}")
endif()
if(failures)
  message(FATAL_ERROR "clang refuses or warns about what the fuzz build compiles:${failures}")
endif()
message(STATUS "clang checked ${checked} of the fuzz build's ${selected} compile units: no error, no warning")
