/*
 * Exercises how a plug-in's internals host a model loaded from a file: when it appears and goes,
 * how its changes surface as plug-in events, how its state travels in saved documents, and how it
 * pauses during state changes. Each test starts from a plug-in built by the fixture over a fake
 * core, with a temporary model file and a fake loader. The tests read and change the model only
 * through its Run call, and check the result against values such as the file's 3. The loader is
 * installed globally, so it has to be set before the plug-in is made and cleared after it is
 * destroyed.
 */
#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Common/Korva/Audio/Plugin/CFakeSkinModel.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin::Testing {
namespace {

// A plug-in over a fake core whose data paths hold an instance model file
// ("value 3" by default) and nothing else; the fake loader is installed
// for the plug-in's life.
class CAudioPluginInternalsModelTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    paths.model = folder.Join("plugin.model");
    paths.preferences = folder.Join("Preferences/");
    WriteModelFile(paths.model, "value 3\n");
    AppEngine::SetSkinModelLoader(&loader);
    // The model loads while the plug-in is being made, so the file and the loader must already be
    // in place here.
    auto internals = std::make_unique<CAudioPluginInternalsBase>(new CFakePluginCore(2, 2, 1, false), "App", &paths);
    // Ownership moves to the plug-in on the next line; this raw pointer dangles once plugin is
    // reset.
    this->internals = internals.get();
    plugin = std::make_unique<CAudioPluginFromCore>(std::move(internals));
  }
  void TearDown() override
  {
    // The plug-in goes first, while its loader is still installed, so the live count below covers
    // everything it loaded.
    plugin.reset();
    AppEngine::SetSkinModelLoader(nullptr);
    EXPECT_EQ(CFakeSkinModel::liveCount, 0) << "the plug-in's model outlived it";
  }

  // Null when no model is loaded or it is of another type. The helpers below dereference the
  // result unchecked, so they need a connected plug-in.
  CFakeSkinModel* Model() { return dynamic_cast<CFakeSkinModel*>(internals->GetPluginModel().GetModel()); }
  int ModelValue()
  {
    int value = -1;
    // The callback writes to a local by reference, so Run must have finished it before returning;
    // -1 would show that it never ran.
    Model()->Run([&] { value = Model()->GetValue(); });
    return value;
  }
  void ChangeModelValue(int value)
  {
    Model()->Run([&] { Model()->ChangeValue(value); });
  }
  std::vector<std::string> ModelCalls()
  {
    std::vector<std::string> calls;
    Model()->Run([&] { calls = Model()->calls; });
    return calls;
  }

  Korva::Testing::CTestFolder folder;
  CFakeModelDataPath paths;
  CFakeSkinModelLoader loader;
  CAudioPluginInternalsBase* internals = nullptr;
  std::unique_ptr<CAudioPluginFromCore> plugin;
};

TEST_F(CAudioPluginInternalsModelTest, TheModelLoadsAtConnectionAndGoesAtDisconnection)
{
  ASSERT_NE(Model(), nullptr) << "the plug-in connects when it is made";
  EXPECT_EQ(ModelValue(), 3);
  EXPECT_EQ(internals->GetGUIConnections().GetPluginModel(), &internals->GetPluginModel());
  EXPECT_EQ(internals->GetModelObjectProvider(), internals->GetPluginModel().GetModel())
      << "new custom-property values reach the instance model's objects";
  internals->Disconnect();
  EXPECT_EQ(internals->GetPluginModel().GetModel(), nullptr);
  EXPECT_EQ(internals->GetModelObjectProvider(), nullptr);
}

TEST_F(CAudioPluginInternalsModelTest, ModelChangesAreChangesOfThePlugin)
{
  // Attached after SetUp, so the initial load is not counted: the one change from 3 to 5 gives one
  // event on each counter.
  CEventCounter stateChanged(internals->GetStateChangedEvent());
  CEventCounter undoable(internals->GetUndoableChangeEvent());
  ChangeModelValue(5);
  EXPECT_EQ(stateChanged.Count(), 1);
  EXPECT_EQ(undoable.Count(), 1);
}

TEST_F(CAudioPluginInternalsModelTest, TheModelStateIsTheModelEntryOfThePluginState)
{
  ChangeModelValue(7);
  Serialization::CXmlDataObject saved("State", 0);
  ASSERT_TRUE(internals->SerializeTo(saved));
  // Moves the model away from the saved 7, so that reading 7 afterwards proves the document was
  // applied.
  ChangeModelValue(9);
  ASSERT_TRUE(internals->DeSerializeFrom(saved));
  EXPECT_EQ(ModelValue(), 7);

  // A full document without the entry resets the model; an incremental one
  // leaves it alone.
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  // Both documents carry nothing but a version, so only their kind explains the outcomes: 7 stays
  // after this one, 3 returns after the full one.
  step.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
  ASSERT_TRUE(internals->DeSerializeFrom(step));
  EXPECT_EQ(ModelValue(), 7);
  Serialization::CXmlDataObject full("State", 0);
  full.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
  ASSERT_TRUE(internals->DeSerializeFrom(full));
  EXPECT_EQ(ModelValue(), 3) << "the model file's value";
}

// Inside a state change the model's entry is its state as of its last
// change, written without asking the model thread; a refused document
// leaves the model as it was.
TEST_F(CAudioPluginInternalsModelTest, InsideAStateChangeTheModelsLastStateIsSaved)
{
  ChangeModelValue(6);
  internals->BeginStateChange();
  Serialization::CXmlDataObject saved("State", 0);
  ASSERT_TRUE(internals->SerializeTo(saved));
  internals->EndStateChange();
  ChangeModelValue(8);
  ASSERT_TRUE(internals->DeSerializeFrom(saved));
  EXPECT_EQ(ModelValue(), 6);

  // This document holds 6 while the model moves on to 8, so a partly applied load would show up as
  // 6.
  Serialization::CXmlDataObject corrupt("State", 0);
  ASSERT_TRUE(internals->SerializeTo(corrupt));
  ChangeModelValue(8);
  corrupt.WriteString("version", "not a number");
  EXPECT_FALSE(internals->DeSerializeFrom(corrupt));
  EXPECT_EQ(ModelValue(), 8) << "a refused document does not reach the model";
}

TEST_F(CAudioPluginInternalsModelTest, TheModelPausesOnceForNestedStateChanges)
{
  // Drops the calls recorded since the model was made, because the comparisons below match the
  // whole list.
  Model()->Run([&] { Model()->calls.clear(); });
  internals->BeginStateChange();
  internals->BeginStateChange();
  // Closes only the inner change: one is still open, so no resume calls may appear yet. The outer
  // end then undoes the pause in reverse order.
  internals->EndStateChange();
  EXPECT_EQ(ModelCalls(), (std::vector<std::string>{"SetActive(false)", "EnableAll(false)"}));
  internals->EndStateChange();
  EXPECT_EQ(ModelCalls(),
            (std::vector<std::string>{"SetActive(false)", "EnableAll(false)", "EnableAll(true)", "SetActive(true)"}));
}

TEST_F(CAudioPluginInternalsModelTest, WithoutALoaderThePluginWorksWithoutModels)
{
  // From here the fixture's internals pointer is invalid, so the test uses its own plug-in. The
  // paths still name an existing model file, which leaves the absent loader as the reason for the
  // null model. TearDown repeats both steps without effect.
  plugin.reset();
  AppEngine::SetSkinModelLoader(nullptr);
  auto owned = std::make_unique<CAudioPluginInternalsBase>(new CFakePluginCore(2, 2, 1, false), "App", &paths);
  CAudioPluginInternalsBase& bare = *owned;
  CAudioPluginFromCore withoutModels(std::move(owned));
  EXPECT_EQ(bare.GetPluginModel().GetModel(), nullptr);
  Serialization::CXmlDataObject saved("State", 0);
  EXPECT_TRUE(bare.SerializeTo(saved));
  EXPECT_TRUE(bare.DeSerializeFrom(saved));
}

} // namespace
} // namespace Korva::Audio::Plugin::Testing
