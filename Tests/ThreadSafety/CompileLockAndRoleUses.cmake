# Runs clang's thread-safety analysis on Tests/ThreadSafety/LockAndRoleUses.cpp.
#   cmake -DCOMPILER=<clang++ or empty> -DSOURCE=<file> -DINCLUDES=<dirs;...>
#         [-DWRONG=<macro> -DEXPECT=<regular expression>] -P CompileLockAndRoleUses.cmake
# Without WRONG the source must compile; with it, the compiler must refuse it
# with a message matching EXPECT, so that a refusal for another reason (a
# missing header, a typo) fails the test. Without clang it says so, which
# CTest reports as a skip (SKIP_REGULAR_EXPRESSION).
if(NOT COMPILER)
  message("Skipped: no clang++ to run the thread-safety analysis with")
  return()
endif()
set(arguments -std=c++20 -fsyntax-only -Wthread-safety -Werror=thread-safety)
foreach(folder IN LISTS INCLUDES)
  list(APPEND arguments "-I${folder}")
endforeach()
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
