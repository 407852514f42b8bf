#include "Korva/Serialization/History/CIncrementalHistoryManager.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {
// A small plug-in state: two numbers, a text, an optional value and a nested
// level. A complete read sets everything (and drops "extra" when it is absent);
// an incremental read applies only what the stream holds.
class CState : public virtual ISerializable
{
  // Before the members that refer into it: members are built in the order
  // they are declared.
  struct CEq : public virtual ISerializable
  {
    bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("band", band); }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
      return stream.ReadInt("band", band) || stream.IsIncremental();
    }
    int band = 0;
  };
  CEq m_eq;

public:
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    seenContext = stream.GetContext();
    bool ok =
        stream.WriteInt("gain", gain) && stream.WriteDouble("mix", mix) && stream.WriteString("name", name.c_str());
    if (extra)
      ok = stream.WriteInt("extra", *extra) && ok;
    return stream.WriteObject("eq", m_eq) && ok;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    ++reads;
    if (onRead)
      onRead();
    lastReadIncremental = stream.IsIncremental();
    lastReadValues = 0;
    int intValue = 0;
    double doubleValue = 0;
    char* text = nullptr;
    if (stream.ReadInt("gain", intValue))
      gain = intValue, ++lastReadValues;
    if (stream.ReadDouble("mix", doubleValue))
      mix = doubleValue, ++lastReadValues;
    if (stream.ReadString("name", text))
    {
      name = text != nullptr ? text : "";
      delete[] text;
      ++lastReadValues;
    }
    if (stream.ReadInt("extra", intValue))
      extra = intValue, ++lastReadValues;
    else if (!stream.IsIncremental())
      extra.reset();
    if (stream.ReadObject("eq", m_eq))
      ++lastReadValues;
    return true;
  }

  int gain = 0;
  double mix = 0.5;
  std::string name = "init";
  std::optional<int> extra;
  int& band = m_eq.band;

  std::function<void()> onRead;
  mutable const void* seenContext = nullptr;
  int reads = 0;
  bool lastReadIncremental = false;
  int lastReadValues = 0;
};

class CCounter : public virtual Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

class CIncrementalHistoryManagerTest : public ::testing::Test
{
protected:
  CIncrementalHistoryManagerTest()
  {
    history.GetCanUndoChangedEvent().AddListener(undoChanged);
    history.GetCanRedoChangedEvent().AddListener(redoChanged);
    history.GetStateAddedEvent().AddListener(added);
  }

  void RecordGains(std::initializer_list<int> gains)
  {
    for (int gain : gains)
    {
      state.gain = gain;
      history.AddState();
    }
  }

  CState state;
  CIncrementalHistoryManager history{&state};
  CCounter undoChanged;
  CCounter redoChanged;
  CCounter added;
};
} // namespace

TEST_F(CIncrementalHistoryManagerTest, AStepWithoutChangeIsDropped)
{
  history.AddState();
  history.AddState();
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(added.count, 1);
}

// "Unchanged" means the same stored bytes: a NaN kept is no change, while a
// sign flip of zero is one (it would be saved differently).
TEST_F(CIncrementalHistoryManagerTest, ValuesCompareByTheirStoredBytes)
{
  state.mix = std::numeric_limits<double>::quiet_NaN();
  history.AddState();
  history.AddState();
  EXPECT_EQ(history.GetCount(), 1);

  state.mix = 0.0;
  history.AddState();
  state.mix = -0.0;
  history.AddState();
  EXPECT_EQ(history.GetCount(), 3);
}

TEST_F(CIncrementalHistoryManagerTest, UndoAndRedoRestoreTheRecordedStates)
{
  RecordGains({1, 2});
  ASSERT_EQ(history.GetCount(), 2);
  EXPECT_TRUE(history.CanUndo());
  EXPECT_EQ(undoChanged.count, 1);

  bool restoringWhileRead = false;
  state.onRead = [&] { restoringWhileRead = history.IsRestoring(); };
  history.Undo();
  EXPECT_TRUE(restoringWhileRead); // so the state's own change events record no step
  EXPECT_EQ(state.gain, 1);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(undoChanged.count, 2);
  EXPECT_EQ(redoChanged.count, 1);
  EXPECT_FALSE(state.lastReadIncremental);

  history.Undo(); // refused at the oldest step
  EXPECT_EQ(state.reads, 1);

  history.Redo();
  EXPECT_EQ(state.gain, 2);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.IsRestoring());
}

TEST_F(CIncrementalHistoryManagerTest, SnapshotsCarryTheUndoContext)
{
  history.AddState();
  const auto* context = static_cast<const Containers::IConstNamedAttributes*>(state.seenContext);
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->GetValue("ApplicativeContext"), "Undo");
  EXPECT_STREQ(context->GetValue("Incremental"), "true");
  EXPECT_EQ(history.GetCurrentState()->GetContext(), state.seenContext);
}

TEST_F(CIncrementalHistoryManagerTest, MaximumDepthKeepsTheNewestSteps)
{
  history.SetMaxDepth(3);
  RecordGains({1, 2, 3, 4, 5});
  EXPECT_EQ(history.GetCount(), 3);
  history.Undo();
  history.Undo();
  EXPECT_EQ(state.gain, 3);
  EXPECT_FALSE(history.CanUndo());
  history.Undo();
  EXPECT_EQ(state.gain, 3);

  CState other;
  CIncrementalHistoryManager none(&other);
  none.SetMaxDepth(0);
  none.AddState();
  EXPECT_EQ(none.GetCount(), 0);

  CIncrementalHistoryManager noTarget(nullptr);
  noTarget.AddState();
  noTarget.UpdateCurrentState();
  noTarget.Undo();
  EXPECT_EQ(noTarget.GetCount(), 0);
}

TEST_F(CIncrementalHistoryManagerTest, ANewStepAfterUndoEndsTheRedoBranch)
{
  RecordGains({1, 2});
  history.Undo();
  const int redoEvents = redoChanged.count;
  RecordGains({7});
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(redoChanged.count, redoEvents + 1);
  EXPECT_EQ(history.GetCount(), 2);
  history.Undo();
  EXPECT_EQ(state.gain, 1);
}

TEST_F(CIncrementalHistoryManagerTest, ChangesAfterTheLastStepComeBackWithRedo)
{
  RecordGains({1, 2});
  state.gain = 3; // not recorded
  history.Undo();
  EXPECT_EQ(state.gain, 1);
  history.Redo();
  EXPECT_EQ(state.gain, 3);

  history.ClearHistory();
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_FALSE(history.CanUndo());
  history.UpdateCurrentState(); // empty history: records the first step
  EXPECT_EQ(history.GetCount(), 1);
}

TEST_F(CIncrementalHistoryManagerTest, IncrementalRestoreHandsOnlyTheDifferences)
{
  history.SetIncrementalRestore(true);
  RecordGains({1});
  state.band = 5;
  RecordGains({2});
  history.Undo();
  EXPECT_TRUE(state.lastReadIncremental);
  EXPECT_EQ(state.lastReadValues, 2); // "gain" and the level "eq"
  EXPECT_EQ(state.gain, 1);
  EXPECT_EQ(state.band, 0);
  EXPECT_EQ(state.name, "init");
}

// A delta cannot remove a value, so moving to a step that lacks a value the
// present state has must still give exactly that step.
TEST_F(CIncrementalHistoryManagerTest, RestoringAStepWithoutAValueRemovesIt)
{
  history.SetIncrementalRestore(true);
  history.AddState();
  state.extra = 9;
  state.gain = 1;
  history.AddState();

  history.Undo();
  EXPECT_FALSE(state.extra.has_value());
  EXPECT_EQ(state.gain, 0);
  EXPECT_FALSE(state.lastReadIncremental);

  history.Redo(); // adding a value back is a plain delta
  EXPECT_EQ(state.extra, 9);
  EXPECT_TRUE(state.lastReadIncremental);
}

// Redo makes the snapshot it leaves refer to its successor; when a new step
// later drops that successor, rewriting the snapshot must not touch it.
TEST_F(CIncrementalHistoryManagerTest, DroppedStepsLeaveNoDanglingReference)
{
  RecordGains({0, 1, 2});
  history.Undo();
  history.Undo();
  history.Redo();
  history.Redo();
  history.Undo();
  history.Undo();
  RecordGains({5}); // drops the steps of gains 1 and 2
  history.Undo();
  EXPECT_EQ(state.gain, 0);
  history.UpdateCurrentState();
  state.gain = 6;
  history.UpdateCurrentState();
  history.Redo();
  EXPECT_EQ(state.gain, 5);
  history.Undo();
  EXPECT_EQ(state.gain, 6);
}
namespace {
// A state large enough that its snapshots are frozen into shared groups, with
// a nested level of the same size.
class CLargeState : public virtual ISerializable
{
public:
  CLargeState() : values(200, 0), nested(100, 0) {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] >= 0)
        stream.WriteInt(("p" + std::to_string(i)).c_str(), values[i]);
    return stream.WriteObject("nested", m_nestedWriter);
  }
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    lastIncremental = stream.IsIncremental();
    for (size_t i = 0; i < values.size(); ++i)
    {
      int value = 0;
      if (stream.ReadInt(("p" + std::to_string(i)).c_str(), value))
        values[i] = value;
      else if (!stream.IsIncremental())
        values[i] = -1;
    }
    stream.ReadObject("nested", m_nestedReader);
    return true;
  }

  std::vector<int> values;
  std::vector<int> nested;
  bool lastIncremental = false;

private:
  struct CNested : public virtual ISerializable
  {
    explicit CNested(std::vector<int>& values) : values(values) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
      for (size_t i = 0; i < values.size(); ++i)
        stream.WriteInt(("n" + std::to_string(i)).c_str(), values[i]);
      return true;
    }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
      for (size_t i = 0; i < values.size(); ++i)
        stream.ReadInt(("n" + std::to_string(i)).c_str(), values[i]);
      return true;
    }
    std::vector<int>& values;
  };
  CNested m_nestedWriter{nested};
  CNested m_nestedReader{nested};
};
} // namespace

TEST(CIncrementalHistoryManagerLargeStateTest, EveryStepComesBackExactly)
{
  CLargeState state;
  CIncrementalHistoryManager history(&state);
  history.SetIncrementalRestore(true);
  std::vector<std::pair<std::vector<int>, std::vector<int>>> recorded;
  const auto record = [&] {
    history.AddState();
    recorded.emplace_back(state.values, state.nested);
  };
  record();
  state.values[3] = 30;
  state.nested[50] = 5;
  record();
  state.values[120] = -1; // removed from the state
  record();
  state.values[120] = 7;
  state.values[199] = 9;
  record();
  ASSERT_EQ(history.GetCount(), 4);

  for (int step = 2; step >= 0; --step)
  {
    history.Undo();
    EXPECT_EQ(state.values, recorded[static_cast<size_t>(step)].first) << step;
    EXPECT_EQ(state.nested, recorded[static_cast<size_t>(step)].second) << step;
  }
  for (size_t step = 1; step < recorded.size(); ++step)
  {
    history.Redo();
    EXPECT_EQ(state.values, recorded[step].first) << step;
    EXPECT_EQ(state.nested, recorded[step].second) << step;
  }
}
} // namespace Korva::Serialization
