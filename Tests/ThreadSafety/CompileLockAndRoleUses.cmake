# Runs clang's thread-safety analysis on Tests/ThreadSafety/LockAndRoleUses.cpp.
#   cmake -DCOMPILER=<clang++> -DSOURCE=<file> -DROOT=<source folder>
#         [-DWRONG=<macro> -DEXPECT=<regular expression>] -P CompileLockAndRoleUses.cmake
# Without WRONG the source must compile; with it, the compiler must refuse it
# with a message matching EXPECT, so that a refusal for another reason (a
# missing header, a typo) fails the test.
if(NOT COMPILER)
  message(FATAL_ERROR "COMPILER: the clang++ to run the thread-safety analysis with")
endif()
# The beta part checks the lock orders (KORVA_ACQUIRED_AFTER).
set(arguments -std=c++20 -fsyntax-only -Wthread-safety -Wthread-safety-beta -Werror=thread-safety
  -Werror=thread-safety-beta)
# The framework's and the platform's headers, as the layers include them.
list(APPEND arguments "-I${ROOT}/Source/Common" "-I${ROOT}/Source")
if(WRONG)
  list(APPEND arguments "-D${WRONG}")
endif()
execute_process(COMMAND "${COMPILER}" ${arguments} "${SOURCE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT WRONG)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The right uses were refused:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${WRONG}: the wrong use was accepted")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${WRONG}: refused, but not for the expected \"${EXPECT}\":\n${output}")
endif()
