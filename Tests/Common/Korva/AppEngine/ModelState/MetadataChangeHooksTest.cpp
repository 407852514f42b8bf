/*
 * Checks how ConnectMetadataChangeHooks ties the values of a metadata tree to a change command and
 * an undo command, and that destroying the chain it returns unties them. Each test adds its values
 * first, then connects, then sets values and looks at which commands ran. The fixture holds the
 * metadata and the two counters, so they outlive the chain, which is a local of the test.
 */
#include "Korva/AppEngine/ModelState/MetadataChangeHooks.h"

#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  // Reading the count also resets it, so each check sees only what ran since the one before.
  int Take()
  {
    const int taken = count;
    count = 0;
    return taken;
  }
  int count = 0;
};

const CParamInfo kLevel(DataModel::Objects::kReal, "level", "", "", nullptr, 0.0, 10.0, 0.0);

class MetadataChangeHooks : public testing::Test
{
protected:
  // A writable value under name whose own metadata is entryMetadata (owned,
  // may be null).
  CMTCaptureParam* Value(const char* name, CMTSharedMetadata* entryMetadata = nullptr)
  {
    // The metadata keeps ownership of the returned value; tests only hold the pointer.
    return metadata.AddParam(name, kLevel, entryMetadata);
  }

  CMTSharedMetadata metadata;
  CCounter change;
  CCounter undo;
};

TEST_F(MetadataChangeHooks, EachValueTiesTheCommandsThePolicyKeepsItFor)
{
  CMTCaptureParam* plain = Value("plain");
  // The "-Undo" context takes a value out of undo only: the change command still runs for it. The
  // value marked as not persistent further down ties neither command.
  auto* notInUndo = new CMTSharedMetadata();
  notInUndo->AddPersistenceContext("-Undo");
  CMTCaptureParam* sessionOnly = Value("sessionOnly", notInUndo);
  auto* notPersistent = new CMTSharedMetadata();
  notPersistent->AddPersistentParam(false);
  CMTCaptureParam* never = Value("never", notPersistent);

  std::unique_ptr<Core::IDestroy> hooks(ConnectMetadataChangeHooks(nullptr, &metadata, &change, &undo));
  ASSERT_NE(hooks, nullptr);
  plain->SetValue(1.0);
  EXPECT_EQ(change.Take(), 1);
  EXPECT_EQ(undo.Take(), 1);
  sessionOnly->SetValue(1.0);
  EXPECT_EQ(change.Take(), 1);
  EXPECT_EQ(undo.Take(), 0);
  never->SetValue(1.0);
  EXPECT_EQ(change.Take(), 0);
  EXPECT_EQ(undo.Take(), 0);

  // Deleting the chain unties everything.
  hooks.reset();
  plain->SetValue(2.0);
  // Both counters were reset by Take above and never go below zero, so a sum of 0 proves that
  // neither ran.
  EXPECT_EQ(change.count + undo.count, 0);
}

// One log of both commands: every change of a value fires the change
// command, then the undo command, change after change.
TEST_F(MetadataChangeHooks, ChangeAndUndoFollowEachChangeInOrder)
{
  std::vector<std::string> log;
  // Keeps a reference to the log, which therefore has to be declared before the commands.
  class CLogged : public Core::ICommand
  {
  public:
    CLogged(std::vector<std::string>& log, const char* word) : m_log(log), m_word(word) {}
    void Execute() override { m_log.emplace_back(m_word); }

  private:
    std::vector<std::string>& m_log;
    const char* m_word;
  };
  CLogged changed(log, "change");
  CLogged undoable(log, "undo");
  CMTCaptureParam* first = Value("first");
  auto* notInUndo = new CMTSharedMetadata();
  notInUndo->AddPersistenceContext("-Undo");
  CMTCaptureParam* second = Value("second", notInUndo);
  std::unique_ptr<Core::IDestroy> hooks(ConnectMetadataChangeHooks(nullptr, &metadata, &changed, &undoable));
  first->SetValue(1.0);
  second->SetValue(1.0);
  first->SetValue(2.0);
  first->SetValue(2.0); // no change, nothing fired
  // The first set gives change and undo, the second value only change, the set to 2.0 change and
  // undo again, and the repeated 2.0 nothing: five words.
  EXPECT_EQ(log, (std::vector<std::string>{"change", "undo", "change", "change", "undo"}));
}

TEST_F(MetadataChangeHooks, ValuesOfTheMetadataOfValuesAreHookedHoweverDeep)
{
  // Built from the inside out: "inner" lies in the metadata of "middle", which lies in the
  // metadata of "outer". Each AddParam call takes over the metadata passed to it, so nothing is
  // deleted here.
  auto* deepest = new CMTSharedMetadata();
  CMTCaptureParam* inner = deepest->AddParam("inner", kLevel);
  auto* middle = new CMTSharedMetadata();
  middle->AddParam("middle", kLevel, deepest);
  Value("outer", middle);
  // A null undo command is allowed as long as the other is given; only change is tied.
  std::unique_ptr<Core::IDestroy> hooks(ConnectMetadataChangeHooks(nullptr, &metadata, &change, nullptr));
  inner->SetValue(3.0);
  EXPECT_EQ(change.Take(), 1);
  EXPECT_EQ(undo.Take(), 0);
}

TEST_F(MetadataChangeHooks, NothingToTieGivesNoChain)
{
  // Only entries that are no values: a read-only item and an event.
  metadata.AddPersistentParam(true);
  metadata.AddEventProvider("clicked");
  // The result is null rather than an empty chain, so a caller has to expect null even for valid
  // metadata.
  EXPECT_EQ(ConnectMetadataChangeHooks(nullptr, &metadata, &change, &undo), nullptr);
  EXPECT_EQ(ConnectMetadataChangeHooks(nullptr, nullptr, &change, &undo), nullptr);
  // Now there is a value to tie, but no command to tie it to.
  Value("level");
  EXPECT_EQ(ConnectMetadataChangeHooks(nullptr, &metadata, nullptr, nullptr), nullptr);
}

TEST_F(MetadataChangeHooks, ALongChainIsFreedWithoutRecursingAlongIt)
{
  std::vector<CMTCaptureParam*> values;
  // Freeing link by link through nested destructor calls would go thousands of frames deep with
  // this many values.
  for (int i = 0; i < 5000; ++i)
    values.push_back(Value(("v" + std::to_string(i)).c_str()));
  std::unique_ptr<Core::IDestroy> hooks(ConnectMetadataChangeHooks(nullptr, &metadata, &change, &undo));
  // The last value is set while the chain lives and the first one after it is gone, so both ends
  // of the chain are covered.
  values.back()->SetValue(1.0);
  EXPECT_EQ(undo.Take(), 1);
  hooks.reset();
  values.front()->SetValue(1.0);
  EXPECT_EQ(undo.count, 0);
}
} // namespace
} // namespace Korva::AppEngine
