/*
 * Binds member functions to target objects as commands and checks what reaches the target when
 * they run through their interfaces. CRecorder notes calls and values, while CTracked and
 * CTrackedUser make the lifetime and identity of pointer and reference arguments visible. The
 * wrapper tests store an argument next to a command, which turns it into a plain ICommand, and
 * check whether the wrapper deletes that argument when it goes out of scope.
 */
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Events/TArgCommandWrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Korva::Core;

// A target whose members record what reached them.
class CRecorder
{
public:
  void Touch() { ++m_touches; }
  void TouchConst() const { ++m_touches; }
  // Counts before comparing, so the result depends on earlier calls: with two touches already made
  // it becomes 3 and returns true, after a reset to 0 it becomes 1 and returns false.
  bool Answer() { return ++m_touches > 1; }
  void TakeInt(int value) { m_ints.push_back(value); }
  void TakeIntConst(int value) const { m_ints.push_back(value); }
  int Doubled(int value) { return 2 * value; }
  void TakeText(const char* text) { m_text = text; }

  // Mutable so that the const members, needed as targets for the const command types, can record
  // their calls too.
  mutable int m_touches = 0;
  mutable std::vector<int> m_ints;
  std::string m_text;
};

// Counts its own destruction so ownership of stored arguments can be seen.
class CTracked
{
public:
  explicit CTracked(int* destroyed) : m_destroyed(destroyed) {}
  virtual ~CTracked() { ++*m_destroyed; }
  int m_uses = 0;

private:
  int* m_destroyed;
};

class CTrackedUser
{
public:
  void UsePointer(CTracked* tracked)
  {
    m_lastPointer = tracked;
    if (tracked != nullptr)
      ++tracked->m_uses;
  }
  void UseReference(CTracked& tracked) { ++tracked.m_uses; }
  // Keeps the address instead of counting, so a test can tell the original object from a copy.
  void UseReferenceConst(const CTracked& tracked) const { m_lastConst = &tracked; }

  // A non-null marker that is never dereferenced: it lets a test distinguish a null that was
  // passed on from a call that never happened.
  CTracked* m_lastPointer = reinterpret_cast<CTracked*>(1);
  mutable const CTracked* m_lastConst = nullptr;
};

TEST(TCommandTest, BoundMembersRunOnTheirTargetThroughTheInterfaces)
{
  CRecorder recorder;
  TCommand<CRecorder> plain(&recorder, &CRecorder::Touch);
  TConstCommand<CRecorder> constant(&recorder, &CRecorder::TouchConst);
  ICommand* commands[] = {&plain, &constant};
  for (ICommand* command : commands)
    command->Execute();
  EXPECT_EQ(recorder.m_touches, 2);

  // Results are not cached: each call asks the member again.
  TReturnCommand<CRecorder, bool> answer(&recorder, &CRecorder::Answer);
  TIReturnCommand<bool>& answerInterface = answer;
  EXPECT_TRUE(answerInterface.Execute());
  recorder.m_touches = 0;
  EXPECT_FALSE(answerInterface.Execute());

  TArgReturnCommand<CRecorder, int, int> doubled(&recorder, &CRecorder::Doubled);
  TIArgReturnCommand<int, int>& doubledInterface = doubled;
  EXPECT_EQ(doubledInterface.Execute(21), 42);

  TArgCommand<CRecorder, int> take(&recorder, &CRecorder::TakeInt);
  TConstArgCommand<CRecorder, int> takeConst(&recorder, &CRecorder::TakeIntConst);
  static_cast<TIArgCommand<int>&>(take).Execute(5);
  static_cast<TIArgCommand<int>&>(takeConst).Execute(6);
  // The two commands share one recorder, so the order 5, 6 also shows that each call arrived once.
  EXPECT_EQ(recorder.m_ints, (std::vector<int>{5, 6}));
}

TEST(TCommandTest, ArgCommandWithoutTargetOrMemberDoesNothing)
{
  CRecorder recorder;
  TArgCommand<CRecorder, int> noTarget(nullptr, &CRecorder::TakeInt);
  TArgCommand<CRecorder, int> noMember(&recorder, nullptr);
  // Default construction leaves both the target and the member unset, which covers the two cases
  // above at once.
  TArgCommand<CRecorder, int> unset;
  noTarget.Execute(1);
  noMember.Execute(2);
  unset.Execute(3);
  EXPECT_TRUE(recorder.m_ints.empty());

  // The same rule holds when the command is wrapped with a stored argument.
  TArgCommandWrapper<TArgCommand<CRecorder, int>> wrappedNoTarget(noTarget, 4);
  TArgCommandWrapper<TArgCommand<CRecorder, int>> wrappedNoMember(noMember, 5);
  wrappedNoTarget.Execute();
  wrappedNoMember.Execute();
  EXPECT_TRUE(recorder.m_ints.empty());
}

TEST(TCommandTest, WrapperPassesItsStoredValueArgument)
{
  CRecorder recorder;
  // The command given here is a temporary, destroyed at the end of this statement, so the wrapper
  // needs its own copy for the Execute calls that follow.
  TArgCommandWrapper<TArgCommand<CRecorder, int>> wrapper(TArgCommand<CRecorder, int>(&recorder, &CRecorder::TakeInt),
                                                          7);
  ICommand& command = wrapper;
  command.Execute();
  command.Execute();
  TArgCommandWrapper<TConstArgCommand<CRecorder, int>> constWrapper(
      TConstArgCommand<CRecorder, int>(&recorder, &CRecorder::TakeIntConst), 8);
  constWrapper.Execute();
  EXPECT_EQ(recorder.m_ints, (std::vector<int>{7, 7, 8}));
}

TEST(TCommandTest, WrapperDeletesOwnedPointerArgumentsOnceAndLeavesBorrowedOnes)
{
  CTrackedUser user;
  int destroyed = 0;
  CTracked* owned = new CTracked(&destroyed);
  // Destroyed at the end of the test, after the last check, so its own destruction never shows up
  // in the expected count. The counter is declared earlier and therefore outlives it.
  CTracked borrowed(&destroyed);
  {
    using PointerCommand = TArgCommand<CTrackedUser, CTracked*>;
    using ReferenceCommand = TArgCommand<CTrackedUser, CTracked&>;
    // The last argument decides ownership: 1 makes the wrapper delete the stored pointer, 0 leaves
    // the object to its owner.
    TArgCommandWrapper<PointerCommand> ownedWrapper(PointerCommand(&user, &CTrackedUser::UsePointer), owned, 1);
    TArgCommandWrapper<ReferenceCommand> borrowedWrapper(ReferenceCommand(&user, &CTrackedUser::UseReference), borrowed,
                                                         0);
    ownedWrapper.Execute();
    borrowedWrapper.Execute();
    EXPECT_EQ(owned->m_uses, 1);
    EXPECT_EQ(borrowed.m_uses, 1);
    // Running a wrapper must not consume its argument; deletion waits until the wrapper itself is
    // destroyed at the closing brace.
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1); // only the owned argument
}

TEST(TCommandTest, WrapperHandsOnNullBorrowedPointersAndConstReferences)
{
  CTrackedUser user;
  int destroyed = 0;
  using PointerCommand = TArgCommand<CTrackedUser, CTracked*>;
  TArgCommandWrapper<PointerCommand> nullWrapper(PointerCommand(&user, &CTrackedUser::UsePointer), nullptr, 0);
  nullWrapper.Execute();
  EXPECT_EQ(user.m_lastPointer, nullptr);

  // Const, so the wrapper must store and pass the reference without dropping the qualifier.
  const CTracked tracked(&destroyed);
  using ConstReferenceCommand = TConstArgCommand<CTrackedUser, const CTracked&>;
  TArgCommandWrapper<ConstReferenceCommand> constWrapper(ConstReferenceCommand(&user, &CTrackedUser::UseReferenceConst),
                                                         tracked, 0);
  constWrapper.Execute();
  // Comparing addresses proves that the listener's reference leads to this very object and not to
  // a copy held by the wrapper.
  EXPECT_EQ(user.m_lastConst, &tracked);
  EXPECT_EQ(destroyed, 0);
}

// An owned text is freed as the array it is (the sanitizer build checks the match).
TEST(TCommandTest, WrapperFreesOwnedTextsAsArrays)
{
  CRecorder recorder;
  // Five letters plus the terminating zero.
  char* text = new char[6];
  std::strcpy(text, "hello");
  using TextCommand = TArgCommand<CRecorder, const char*>;
  {
    TArgCommandWrapper<TextCommand> wrapper(TextCommand(&recorder, &CRecorder::TakeText), text, 1);
    wrapper.Execute();
  }
  // The recorder copied the characters into its string during Execute, so they can still be read
  // after the wrapper has freed the array.
  EXPECT_EQ(recorder.m_text, "hello");
}

} // namespace
