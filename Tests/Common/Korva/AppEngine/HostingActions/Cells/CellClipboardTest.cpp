// Cut, copy and paste of a cell holding a real built-in effect, with its
// custom name and mappings, between cells of one model and between two
// models (two instances of the product share the system clipboard); and
// what a paste refuses.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/Cells/CellClipboard.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/System/Clipboard/CClipboard.h"

#include "Support/BuiltInTestEffects.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Audio::PluginHost::CBuiltInPluginPropertyValue;
using Audio::PluginHost::CParamsMappingTable;
using Testing::CHostingTestModel;

// One instance of the product's skin model: cells 3 and 20, two macros.
class CProductModel : public CHostingTestModel
{
public:
  // The objects are added before the actions are created, since each action is given only their
  // ids and is then connected to the model that holds them. Both cells share one mapping property
  // and the same two macros.
  CProductModel()
  {
    AddParam("dsp.sample_rate", 48000);
    AddParam("alive", 1);
    for (const char* id : {"macro1", "macro2"})
    {
      auto& macro = AddParam(id);
      macro.GetWritableInfo().SetMin(0);
      macro.GetWritableInfo().SetMax(100);
    }
    for (int cell : {3, 20})
    {
      AddProperty(("dsp.input_property" + std::to_string(cell)).c_str());
      AddString(("cell" + std::to_string(cell) + ".custom").c_str());
    }
    AddProperty("dsp.map");
    // Position 0 stands for cell 3 and position 1 for cell 20 in ids, customs and actions alike;
    // the helpers' which argument is this position, not the cell number.
    for (int cell : {3, 20})
    {
      ids.push_back("dsp.input_property" + std::to_string(cell));
      customs.push_back("cell" + std::to_string(cell) + ".custom");
    }
    for (int i = 0; i < 2; ++i)
    {
      actions.emplace_back(dynamic_cast<CLoadAudioPluginAction*>(CLoadAudioPluginActionFactory().CreateAction(
          Attributes({{"plugin_property_id", ids[static_cast<size_t>(i)].c_str()},
                      {"plugin_custom_name_string_id", customs[static_cast<size_t>(i)].c_str()},
                      {"param_mapping_property_id", "dsp.map"},
                      {"mapping_parameters_ids", "macro1;macro2"}}))));
      // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
      // GoogleTest does not allow that in a constructor.
      EXPECT_TRUE(Connect(*actions.back()));
    }
  }
  // Runs before the members and the base model are destroyed, so the actions let go while the
  // objects they were connected to still exist.
  ~CProductModel() override
  {
    for (auto& action : actions)
      action->Disconnect();
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The effect's class has
  // to be registered first, which the fixture's gain member is there for.
  void LoadGain(int which)
  {
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
    Property(ids[static_cast<size_t>(which)].c_str()).SetValue(value);
  }
  DataModel::ICaptureString& Custom(int which)
  {
    return *static_cast<DataModel::ICaptureString*>(
        objects.GetObject(customs[static_cast<size_t>(which)].c_str())->GetInterface(DataModel::Ids::kICaptureString));
  }
  // The cast answers null for a value of another type, which is how the tests recognise a cell
  // without a built-in effect.
  const CBuiltInPluginPropertyValue* Value(int which)
  {
    return dynamic_cast<const CBuiltInPluginPropertyValue*>(&Property(ids[static_cast<size_t>(which)].c_str()).GetValue());
  }
  // Each pair is the cell's number and the effect's parameter index, taken macro by macro. The
  // macro's own position is dropped, so a comparison does not tell which macro holds the entry.
  // Without a table the list is empty.
  std::vector<std::pair<int, int>> Mappings()
  {
    std::vector<std::pair<int, int>> pairs;
    if (const CParamsMappingTable* table = Table(Property("dsp.map")))
      for (int i = 0; i < table->GetCount(); ++i)
        for (const auto& entry : table->GetAt(i).entries)
          pairs.emplace_back(entry.pluginPropIndex, entry.paramIndex);
    return pairs;
  }

  std::vector<std::string> ids;
  std::vector<std::string> customs;
  std::vector<std::unique_ptr<CLoadAudioPluginAction>> actions;
};

class CellClipboardTest : public ::testing::Test
{
protected:
  // The clipboard is one object for the whole process, so what an earlier test left could
  // otherwise be pasted here. The destructor's body runs before gain is destroyed, so the
  // clipboard is emptied while the effect's object still exists.
  CellClipboardTest() { System::CClipboard::GetInstance().Clear(); }
  ~CellClipboardTest() override { System::CClipboard::GetInstance().Clear(); }

  Korva::Testing::CBuiltInTestGain gain;
};

TEST_F(CellClipboardTest, CutAndPasteWithMapMovesTheCellWithItsNameAndMappings)
{
  ASSERT_TRUE(gain.IsRegistered());
  CProductModel model;
  model.LoadGain(0);
  model.Custom(0).SetValue("Boost");
  ASSERT_TRUE(model.actions[0]->GetMapping().LearnParameter(1));
  // LearnParameter(1) takes the effect's parameter 1 and the table lists it under cell 3, hence
  // {3, 1}.
  const std::vector<std::pair<int, int>> before = {{3, 1}};
  ASSERT_EQ(model.Mappings(), before);

  model.actions[0]->CutPlugin();
  EXPECT_EQ(model.Value(0), nullptr) << "cut empties the cell";
  EXPECT_TRUE(model.Mappings().empty()) << "and removes its mappings";
  EXPECT_STREQ(model.Custom(0).GetValue(), "");
  EXPECT_TRUE(model.actions[1]->CanPaste());
  EXPECT_TRUE(model.actions[1]->CanPasteWithMap());

  EXPECT_TRUE(model.actions[1]->PastePluginWithMap());
  ASSERT_NE(model.Value(1), nullptr);
  EXPECT_EQ(model.Value(1)->GetBuiltInId(), Korva::Testing::CBuiltInTestGain::kClassId);
  EXPECT_NE(model.Value(1)->GetPlugin(), nullptr);
  EXPECT_STREQ(model.Custom(1).GetValue(), "Boost");
  const std::vector<std::pair<int, int>> after = {{20, 1}};
  EXPECT_EQ(model.Mappings(), after);
}

TEST_F(CellClipboardTest, ACellTravelsBetweenTwoInstancesAndAPlainPasteLeavesTheMappingsAlone)
{
  CProductModel first;
  CProductModel second;
  first.LoadGain(1);
  first.Custom(1).SetValue("");
  // A mapping is learned so that the plain paste has one to leave behind; without it the empty
  // table at the end would prove nothing.
  ASSERT_TRUE(first.actions[1]->GetMapping().LearnParameter(0));
  first.actions[1]->CopyPlugin();
  EXPECT_NE(first.Value(1), nullptr) << "copy keeps the cell";
  ASSERT_TRUE(CellClipboard::ReadName(System::CClipboard::GetInstance()).has_value())
      << "an empty custom name travels too";

  // A name that differs from the copied one shows that an empty name overwrites it, rather than
  // being treated as no name.
  second.Custom(0).SetValue("Old");
  EXPECT_TRUE(second.actions[0]->PastePlugin());
  ASSERT_NE(second.Value(0), nullptr);
  EXPECT_STREQ(second.Custom(0).GetValue(), "");
  EXPECT_TRUE(second.Mappings().empty());
  EXPECT_NE(second.Value(0)->GetPlugin()->Get(), first.Value(1)->GetPlugin()->Get())
      << "the pasted cell runs its own instance";
}

TEST_F(CellClipboardTest, PasteWithMapStopsWhenTheMacrosRunOut)
{
  CProductModel model;
  model.LoadGain(0);
  // Each learned parameter takes a macro of its own, so these two calls use up macro1 and macro2
  // and leave none for the paste.
  ASSERT_TRUE(model.actions[0]->GetMapping().LearnParameter(0));
  ASSERT_TRUE(model.actions[0]->GetMapping().LearnParameter(1));
  model.actions[0]->CopyPlugin();
  // False reports the mappings that found no macro; it does not mean that nothing was pasted.
  EXPECT_FALSE(model.actions[1]->PastePluginWithMap()) << "two macros, both taken by cell 3";
  EXPECT_NE(model.Value(1), nullptr) << "the plug-in itself is pasted";
}

// Clipboard contents that are not a readable, registered plug-in value of
// bounded size paste nothing and leave the cell as it was.
TEST_F(CellClipboardTest, WhatIsNotAPluginValuePastesNothing)
{
  auto& clipboard = System::CClipboard::GetInstance();
  const std::string format = CellClipboard::PluginValueFormat();
  const std::string unregistered = "<ClipboardData><DataType>{00000000-0000-0000-0000-000000000001}</DataType>"
                                   "<Data/></ClipboardData>";
  // Uses the id of a real class, so the refusal has to come from the kind of value and not from an
  // unknown id.
  const std::string notAValue = std::string("<ClipboardData><DataType>") + CParamsMappingTable::GetClassId() +
                                "</DataType><Data/></ClipboardData>";
  const std::string oversized(CLoadAudioPluginAction::kMaxPastedBytes + 1, ' ');
  const struct
  {
    const char* what;
    const std::string& bytes;
  } cases[] = {{"unregistered class", unregistered}, {"not a plug-in value", notAValue}, {"oversized", oversized}};
  CProductModel model;
  model.Custom(0).SetValue("Keep");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    clipboard.Clear();
    ASSERT_TRUE(clipboard.SetData(c.bytes.data(), static_cast<int>(c.bytes.size()), format.c_str()));
    EXPECT_FALSE(model.actions[0]->PastePlugin());
    EXPECT_EQ(model.Value(0), nullptr);
    EXPECT_STREQ(model.Custom(0).GetValue(), "Keep");
  }
}

TEST_F(CellClipboardTest, TheNameIsReadWithinItsSize)
{
  auto& clipboard = System::CClipboard::GetInstance();
  const std::string format = CellClipboard::NameFormat();
  // The explicit lengths matter: a std::string built from the bare literal would end at the first
  // zero byte. "Lead\0junk" is 9 bytes (4 + 1 + 4) and reads as "Lead"; "NoTerminator" has no zero
  // byte, so its 12 bytes are read up to the entry's size; a single zero byte reads as an empty
  // name.
  const struct
  {
    std::string bytes;
    std::string expected;
  } cases[] = {{std::string("Lead\0junk", 9), "Lead"}, {"NoTerminator", "NoTerminator"}, {std::string("\0", 1), ""}};
  for (const auto& c : cases)
  {
    clipboard.Clear();
    ASSERT_TRUE(clipboard.SetData(c.bytes.data(), static_cast<int>(c.bytes.size()), format.c_str()));
    // The fallback text keeps a missing entry apart from an entry that holds an empty name.
    EXPECT_EQ(CellClipboard::ReadName(clipboard).value_or("(none)"), c.expected);
  }
  clipboard.Clear();
  EXPECT_FALSE(CellClipboard::ReadName(clipboard).has_value());
}

} // namespace
} // namespace Korva::AppEngine::HostingActions

namespace Korva::AppEngine::HostingActions {
namespace {

// The skin's extra object of a cell (its level, say) travels with the copied
// cell into the other cell's extra object; a cell without one pastes the
// plug-in alone.
TEST(CellClipboardExtraData, TheExtraObjectTravelsWithTheCell)
{
  // This test has no fixture, so it empties the shared clipboard itself, here and at its end.
  System::CClipboard::GetInstance().Clear();
  Korva::Testing::CBuiltInTestGain gain;
  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  model.AddProperty("dsp.input_property1").SetValue(value);
  model.AddProperty("dsp.input_property2");
  model.AddProperty("dsp.input_property3");
  // The levels start apart, 70 and 10, so that 70 in the second cell can only have come from the
  // copy.
  auto& level1 = model.AddParam("cell1.level", 70);
  auto& level2 = model.AddParam("cell2.level", 10);
  const auto make = [](const char* cell, const char* extra) {
    return std::unique_ptr<CLoadAudioPluginAction>(dynamic_cast<CLoadAudioPluginAction*>(
        CLoadAudioPluginActionFactory().CreateAction(
            AppEngine::Testing::Attributes({{"plugin_property_id", cell}, {"copy_paste_extra_object_id", extra}}))));
  };
  const auto first = make("dsp.input_property1", "cell1.level");
  const auto second = make("dsp.input_property2", "cell2.level");
  const auto third = make("dsp.input_property3", "");
  for (auto* action : {first.get(), second.get(), third.get()})
    ASSERT_TRUE(model.Connect(*action));
  first->CopyPlugin();
  ASSERT_TRUE(second->PastePlugin());
  EXPECT_EQ(level2.GetValue(), 70) << "the copied cell's level";
  // The same clipboard contents are pasted a second time, so a paste must not use them up.
  ASSERT_TRUE(third->PastePlugin());
  EXPECT_EQ(level1.GetValue(), 70);
  EXPECT_TRUE(third->IsPluginValue());
  for (auto* action : {first.get(), second.get(), third.get()})
    action->Disconnect();
  System::CClipboard::GetInstance().Clear();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
