# Run by ctest (through a test program's include file, see kp_test): registers one ctest test per
# GoogleTest suite of the program, run as `program --gtest_filter=Suite.*`. The suite's cases
# share one process, so a program start (the sanitizers' set-up, the leak check at exit) is paid
# once per suite instead of once per case. The list is read again when the program is newer.
#
# Set by the caller: KP_SUITES_PROGRAM (name), KP_SUITES_EXE, KP_SUITES_LIST (a cache of the
# generated tests), KP_SUITES_TIMEOUT, KP_SUITES_ENVIRONMENT.
if(NOT EXISTS "${KP_SUITES_EXE}")
  add_test("${KP_SUITES_PROGRAM}_NOT_BUILT" "${KP_SUITES_PROGRAM}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${KP_SUITES_LIST}" OR "${KP_SUITES_EXE}" IS_NEWER_THAN "${KP_SUITES_LIST}")
  execute_process(COMMAND "${KP_SUITES_EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${KP_SUITES_EXE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
  endif()
  # A case line may carry a parameter's text; only suite lines (no leading space) are read.
  string(REGEX REPLACE "[][;]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ #][^ ]*)\\.")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    set(test "${KP_SUITES_PROGRAM}:${suite}")
    string(APPEND script
      "add_test([==[${test}]==] [==[${KP_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${KP_SUITES_TIMEOUT}"
      " ENVIRONMENT [==[${KP_SUITES_ENVIRONMENT}]==])\n")
  endforeach()
  file(WRITE "${KP_SUITES_LIST}" "${script}")
endif()
include("${KP_SUITES_LIST}")
