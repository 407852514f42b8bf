# The cases of LockAndRoleUses.cpp for clang's thread-safety analysis, one a
# line: "<name>|<macro swapping in a wrong use>|<regular expression the
# refusal must match>". A case without a macro is the right uses, which must
# compile. Tests/CMakeLists.txt registers each as a CTest test in clang
# builds, and RunAnalysisCases.cmake runs them all for Scripts/check-threads.sh.
set(KORVA_ANALYSIS_CASES
  "RightUses|"
  "GuardedFieldWrittenWithoutItsLock|KORVA_WRONG_UNLOCKED_WRITE|writing variable 'm_count' requires holding mutex 'm_lock'"
  "LockRequiringCallWithoutTheLock|KORVA_WRONG_UNLOCKED_CALL|calling function 'AddLocked' requires holding mutex 'm_lock'"
  "LocksTakenOutOfTheirOrder|KORVA_WRONG_LOCK_ORDER|mutex 'm_lock' must be acquired before 'm_totalLock'"
  "TryLockWhoseAnswerIsIgnored|KORVA_WRONG_UNCHECKED_TRY|writing variable 'm_count' requires holding mutex 'm_lock'"
  "RoleRequiringCallWithoutTheRole|KORVA_WRONG_ROLE_CALL|calling function 'Flush' requires holding role 'kMessageLoopRole'"
  "CallFromTheExcludedRole|KORVA_WRONG_EXCLUDED_ROLE|cannot call function 'Load' while role 'kAudioRole' is held")

# korva_analysis_case(<case> <name var> <macro var> <expect var>): the fields
# of one case.
function(korva_analysis_case case name_var wrong_var expect_var)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 wrong)
  set(expect "")
  if(wrong)
    list(GET fields 2 expect)
  endif()
  set(${name_var} "${name}" PARENT_SCOPE)
  set(${wrong_var} "${wrong}" PARENT_SCOPE)
  set(${expect_var} "${expect}" PARENT_SCOPE)
endfunction()
