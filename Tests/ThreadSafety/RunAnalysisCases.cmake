# Runs every case of AnalysisCases.cmake, for builds without the tests:
#   cmake -DCOMPILER=<clang++> -DROOT=<source folder> -P RunAnalysisCases.cmake
# Fails, naming them, when any case fails.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/AnalysisCases.cmake")
if(NOT COMPILER)
  message(FATAL_ERROR "COMPILER: the clang++ to run the analysis with")
endif()
set(failed "")
foreach(case IN LISTS KORVA_ANALYSIS_CASES)
  korva_analysis_case("${case}" name wrong expect)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DCOMPILER=${COMPILER}"
      "-DSOURCE=${ROOT}/Tests/ThreadSafety/LockAndRoleUses.cpp"
      "-DROOT=${ROOT}"
      "-DWRONG=${wrong}" "-DEXPECT=${expect}"
      -P "${CMAKE_CURRENT_LIST_DIR}/CompileLockAndRoleUses.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(STATUS "ThreadSafetyAnalysis.${name}: passed")
  else()
    message("ThreadSafetyAnalysis.${name}: FAILED\n${output}")
    list(APPEND failed "${name}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "Thread-safety analysis cases failed: ${failed}")
endif()
