// Object files: the "Export" document a save writes (read back with
// tinyxml2), which files a load accepts as a table, and the load and save
// actions with their alerts, the sleeping model and the root folders.
#include "Korva/AppEngine/GUIActions/CObjectFileActions.h"
#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include "../ActionTestModel.h"
#include "../GUIActions/ScriptedDialogs.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Korva::AppEngine {
namespace {
namespace fs = std::filesystem;
using Testing::Attributes;
using Testing::CActionTestModel;
namespace NG = Platform::NativeGUI;

// Saved files carry this exact text in data_type. The first test compares it letter by letter, so
// its mixed case matters, and the acceptance table splices it into hand-written files.
constexpr const char kParamType[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

// The stream is a temporary, so the file is flushed and closed at the end of the statement and a
// load on the next line sees the whole text. Opening truncates, which lets cases reuse one name. A
// path in a folder that does not exist fails silently, so tests create their folders first.
void WriteFile(const std::string& path, const std::string& text)
{
  std::ofstream(path) << text;
}

// Joins each alert as "title: message" and empties the list, so a second call in the same test
// reports only what came after the first.
std::vector<std::string> ShownAlerts()
{
  std::vector<std::string> shown;
  for (const auto& alert : NG::COffscreenGUI::GetInstance().GetShownAlerts())
    shown.push_back(alert.title + ": " + alert.message);
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  return shown;
}

class ObjectFiles : public testing::Test
{
protected:
  // The offscreen GUI is one instance shared by all tests of the process, so alerts left by an
  // earlier test would otherwise be counted here.
  ObjectFiles() { NG::COffscreenGUI::GetInstance().ClearShownAlerts(); }
  // Dereferences the lookup unchecked: the id must have been added to the model before.
  Runtime::IDynamicObject& Object(const char* id) { return *model.GetObject(id); }
  std::string Path(const char* name) const { return folder.Join(name); }

  Korva::Testing::CTestFolder folder;
  CActionTestModel model;
};

TEST_F(ObjectFiles, ASavedParameterIsAnExportDocumentThatLoadsBackIntoAParameter)
{
  model.AddParam("gain", 0.25);
  // The reference is kept so that the value can be read directly after a load that goes through
  // the object's dynamic interface.
  auto& other = model.AddParam("other", 0);
  model.AddString("text", "unchanged");
  ASSERT_TRUE(SaveObjectToFile(Object("gain"), Path("gain.xml").c_str(), "preset", ""));

  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.LoadFile(Path("gain.xml").c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = document.RootElement();
  EXPECT_STREQ(root->Name(), "Export");
  EXPECT_STREQ(root->Attribute("applicative_type"), "preset");
  EXPECT_STREQ(root->Attribute("data_type"), kParamType);
  EXPECT_DOUBLE_EQ(root->DoubleAttribute("content"), 0.25);

  EXPECT_TRUE(LoadObjectFromFile(Object("other"), Path("gain.xml").c_str(), "preset", "", nullptr));
  EXPECT_EQ(other.GetValue(), 0.25);
  // The wanted applicative type is empty, which accepts any use, so the refusal can only come from
  // the data type.
  EXPECT_FALSE(LoadObjectFromFile(Object("text"), Path("gain.xml").c_str(), "", "", nullptr))
      << "a string refuses a parameter's file";
  // The cast is unchecked, so the interface id and the type named in it must belong together.
  EXPECT_STREQ(static_cast<DataModel::IConstCaptureString*>(Object("text").GetInterface(
                   DataModel::Ids::kIConstCaptureString))->GetValue(), "unchanged");
}

// An attribute missing from the file is no mismatch, while one that is present and differs refuses
// the load. So "preset" wanted against a file with neither attribute is accepted and sets 0.5, and
// against applicative_type="other" it is refused and the target stays 0.
TEST_F(ObjectFiles, ALoadAcceptsAFileOnlyWhenBothItsApplicativeTypeAndItsDataTypeMatch)
{
  const std::string param = kParamType;
  const struct
  {
    // Null and the empty text both ask for no particular use.
    const char* wanted;
    std::string attributes; // of the root element besides content="0.5"
    bool accepted;
  } cases[] = {
      {"preset", R"(applicative_type="other")", false},
      {"", R"(applicative_type="other")", true},
      {nullptr, R"(applicative_type="other")", true},
      {"preset", R"(applicative_type="preset")", true},
      {"preset", "", true},
      {"preset", R"(applicative_type="preset" data_type="{30196F3F-B5D5-4571-930A-83D3F0E32D16}")", false},
      // A file of the right kind made for another use stays refused.
      {"preset", R"(applicative_type="other" data_type=")" + param + "\"", false},
      {"preset", R"(applicative_type="preset" data_type=")" + param + "\"", true},
  };
  auto& target = model.AddParam("target", 0);
  for (const auto& c : cases)
  {
    // Without the reset, the 0.5 of an accepted row would still be there when a refused row is
    // checked.
    target.SetValue(0);
    // The root is not called "Export" here, so the accepted rows also show that a load does not
    // insist on the element's name.
    WriteFile(Path("in.xml"), "<Anything " + c.attributes + " content=\"0.5\"/>");
    EXPECT_EQ(LoadObjectFromFile(Object("target"), Path("in.xml").c_str(), c.wanted, "", nullptr), c.accepted)
        << c.attributes;
    EXPECT_EQ(target.GetValue(), c.accepted ? 0.5 : 0) << c.attributes;
  }
  // A value the parameter cannot read leaves it as it was.
  target.SetValue(0.125);
  // The applicative type matches and no data type is given, so only the unreadable content can
  // cause the refusal. The 0.125 set before differs from 0, which would reveal a reset.
  WriteFile(Path("in.xml"), R"(<Export applicative_type="preset" content="not a number"/>)");
  EXPECT_FALSE(LoadObjectFromFile(Object("target"), Path("in.xml").c_str(), "preset", "", nullptr));
  EXPECT_EQ(target.GetValue(), 0.125);
  // The wanted type is empty for all of these, so a refusal comes from the text itself and not
  // from a mismatch of use.
  for (const char* broken : {"", "<Export", "<a/><b/>", "\x01\x02"})
  {
    WriteFile(Path("in.xml"), broken);
    EXPECT_FALSE(LoadObjectFromFile(Object("target"), Path("in.xml").c_str(), "", "", nullptr));
  }
  EXPECT_FALSE(LoadObjectFromFile(Object("target"), Path("missing.xml").c_str(), "", "", nullptr));
}

// The metadata travels beside the value as "content.meta", as the default
// persistency policy lets it in the file's context: the lock goes into a
// session file but not into a preset, where it keeps the locked value.
TEST_F(ObjectFiles, MetadataTravelsAsTheContentsCompanionAndTheLockGovernsPresetLoads)
{
  // Two separate metadata objects: a lock that appears in the second can only have travelled
  // through the file.
  DataModel::Objects::CMTSharedMetadata savedMeta, loadedMeta;
  DataModel::Objects::CMTCaptureParam* savedLock = savedMeta.AddLockedParam(true);
  DataModel::Objects::CMTCaptureParam* loadedLock = loadedMeta.AddLockedParam(false);
  model.AddParam("gain", 0.25).GetWritableInfo().AttachMetadata(&savedMeta, false);
  auto& other = model.AddParam("other", 0);
  other.GetWritableInfo().AttachMetadata(&loadedMeta, false);

  // The empty last argument gives the session form of the file, in which the lock is written;
  // "Preset" further down selects the other context.
  ASSERT_TRUE(SaveObjectToFile(Object("gain"), Path("session.xml").c_str(), "", ""));
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.LoadFile(Path("session.xml").c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* meta = document.RootElement()->FirstChildElement("content.meta");
  ASSERT_NE(meta, nullptr);
  EXPECT_DOUBLE_EQ(meta->DoubleAttribute("locked"), 1.0);
  EXPECT_DOUBLE_EQ(document.RootElement()->DoubleAttribute("content"), 0.25);

  EXPECT_TRUE(LoadObjectFromFile(Object("other"), Path("session.xml").c_str(), "", "", nullptr));
  EXPECT_EQ(loadedLock->GetValue(), 1.0) << "the lock came with the file";
  // The lock that arrived in the same file did not keep its value out: both were taken.
  EXPECT_EQ(other.GetValue(), 0.25);

  ASSERT_TRUE(SaveObjectToFile(Object("gain"), Path("preset.xml").c_str(), "", "Preset"));
  ASSERT_EQ(document.LoadFile(Path("preset.xml").c_str()), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(document.RootElement()->FirstChildElement("content.meta"), nullptr) << "a preset carries no lock";
  // Unlocking the source and moving it to 0.75 makes the new file differ from the 0.25 that the
  // other parameter holds. With equal values, a load that ignored the lock would pass unnoticed.
  savedLock->SetValue(0.0);
  static_cast<DataModel::ICaptureParam*>(Object("gain").GetInterface(DataModel::Ids::kICaptureParam))->SetValue(0.75);
  ASSERT_TRUE(SaveObjectToFile(Object("gain"), Path("preset.xml").c_str(), "", "Preset"));
  EXPECT_TRUE(LoadObjectFromFile(Object("other"), Path("preset.xml").c_str(), "", "Preset", nullptr))
      << "a locked object keeps its value and the load counts as done";
  EXPECT_EQ(other.GetValue(), 0.25);
  EXPECT_EQ(loadedLock->GetValue(), 1.0);
}

// The path names nothing on disk, so the success shows that this applicative type stores the path
// text itself instead of opening it.
TEST_F(ObjectFiles, AFilePathTypeWritesThePathIntoAStringAndReadsNoFile)
{
  auto& text = model.AddString("text");
  EXPECT_TRUE(LoadObjectFromFile(Object("text"), "/no/such/file", "system::filepath", "", nullptr));
  EXPECT_STREQ(text.GetValue(), "/no/such/file");
}

// The load sets the target, whose change event runs the watch in the middle of the action, and the
// watch samples "alive". It goes from 1 to 0 while the model sleeps and is back at 1 afterwards,
// also when the load fails.
TEST_F(ObjectFiles, TheLoadActionSleepsTheModelResolvesRootsAndAlertsOnce)
{
  auto& alive = model.AddParam("alive", 1);
  auto& target = model.AddParam("target", 0);
  // The index counts from zero, so 1 picks the second folder of the list.
  model.AddParam("root", 1);
  fs::create_directories(Path("A"));
  fs::create_directories(Path("B"));
  // Both folders hold a file of the same name with different values, so the loaded value tells
  // which root was used: 0.75 for B, 0.5 for A.
  WriteFile(Path("B/p.xml"), "<Export content=\"0.75\"/>");
  WriteFile(Path("A/p.xml"), "<Export content=\"0.5\"/>");
  const std::string roots = Path("A") + ";" + Path("B");
  // While loading, the model sleeps.
  double aliveDuringLoad = -1;
  struct CWatch : Core::ICommand
  {
    DataModel::ICaptureParam* alive;
    double* seen;
    void Execute() override { *seen = alive->GetValue(); }
  } watch;
  watch.alive = &alive;
  watch.seen = &aliveDuringLoad;
  // The target's event is the only moment at which the test can look into the running load.
  target.GetValueChangedEvent().AddListener(watch);

  GUIActions::CLoadObjectActionFactory factory;
  std::unique_ptr<ICustomAction> action(factory.CreateAction(Attributes(
      {{"object_id", "target"}, {"file_path", "p.xml"}, {"root_path", roots.c_str()},
       {"root_path_index_param_id", "root"}})));
  // The attributes only name objects by id; connecting gives the action the model to find them in,
  // so it comes before Execute.
  EXPECT_TRUE(model.Connect(*action));
  action->Execute();
  EXPECT_EQ(target.GetValue(), 0.75) << "the hinted root first";
  EXPECT_EQ(aliveDuringLoad, 0);
  EXPECT_EQ(alive.GetValue(), 1);
  EXPECT_TRUE(ShownAlerts().empty());

  // The hinted root now holds cut-off XML, and the next line removes the other root's copy, so no
  // readable file is left.
  WriteFile(Path("B/p.xml"), "<Export content=");
  fs::remove(Path("A/p.xml"));
  action->Execute();
  // Comparing the whole list also proves that the failure raised one alert and no more.
  EXPECT_EQ(ShownAlerts(), std::vector<std::string>{"Load File Error: Could not load data from file."});
  EXPECT_EQ(alive.GetValue(), 1);
  EXPECT_EQ(target.GetValue(), 0.75);
  // The watch is a local while the parameter belongs to the fixture's model, so it must be
  // unregistered before it goes out of scope.
  target.GetValueChangedEvent().RemoveListener(&watch);
}

// The list names A, which is never created, and B; the index 1 leads the save to B. The path comes
// from a string object that is read when the action runs, so changing that string is enough to
// send the second run elsewhere.
TEST_F(ObjectFiles, TheSaveActionTakesTheHintedRootAndReportsAFailedSave)
{
  model.AddParam("gain", 0.5);
  model.AddParam("root", 1);
  fs::create_directories(Path("B"));
  auto& path = model.AddString("path", "g.xml");
  const std::string roots = Path("A") + ";" + Path("B");
  GUIActions::CSaveObjectActionFactory factory;
  std::unique_ptr<ICustomAction> action(factory.CreateAction(
      Attributes({{"object_id", "gain"}, {"file_path_string_id", "path"}, {"root_path", roots.c_str()},
                  {"root_path_index_param_id", "root"}, {"applicative_type", "preset"}})));
  EXPECT_TRUE(model.Connect(*action));
  action->Execute();
  EXPECT_TRUE(fs::exists(Path("B/g.xml")));
  EXPECT_TRUE(ShownAlerts().empty());
  // The save does not create missing folders, so this path makes it fail.
  path.SetValue("no/such/folder/g.xml");
  action->Execute();
  EXPECT_EQ(ShownAlerts(), std::vector<std::string>{"Save File Error: Could not save data to file."});
}

// The scripted dialogs give the answers set beforehand, and an empty answer is a cancelled dialog.
// The result parameter becomes 1 after a completed action and 0 after a cancelled one.
TEST_F(ObjectFiles, DialogActionsRunTheInnerActionOnTheChosenFileAndSetTheResult)
{
  auto& gain = model.AddParam("gain", 0.5);
  // Starts at 7, which is neither outcome, so both 0 and 1 show that the action wrote it.
  auto& result = model.AddParam("result", 7);
  model.AddParam("alive", 1);
  Testing::CScriptedDialogs dialogs;
  GUIActions::CLaunchObjectSaveDialogActionFactory saveFactory;
  GUIActions::CLaunchObjectLoadDialogActionFactory loadFactory;
  const auto attributes = Attributes({{"object_id", "gain"}, {"result_param_id", "result"},
                                      {"file_types", "*.gain"}, {"applicative_type", "gain"}});
  std::unique_ptr<GUIActions::CLaunchObjectDialogAction> save(saveFactory.CreateTypedAction(attributes));
  std::unique_ptr<ICustomAction> load(loadFactory.CreateAction(attributes));
  save->SetDialogs(dialogs);
  // The factory returns the general action interface. A cast to a reference throws if the object
  // is of another type, so the test cannot go on with the wrong one.
  dynamic_cast<GUIActions::CLaunchObjectDialogAction&>(*load).SetDialogs(dialogs);
  EXPECT_TRUE(model.Connect(*save));
  EXPECT_TRUE(model.Connect(*load));

  dialogs.Answer(Path("take"));
  save->Execute();
  EXPECT_TRUE(fs::exists(Path("take.gain"))) << "the default extension is added";
  EXPECT_EQ(result.GetValue(), 1);
  // Zeroing the value first lets the cancelled load show that it changed nothing, and the next
  // load that it brought 0.5 back.
  gain.SetValue(0);
  dialogs.Answer(std::nullopt);
  load->Execute();
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_EQ(gain.GetValue(), 0);
  dialogs.Answer(Path("take.gain"));
  load->Execute();
  EXPECT_EQ(gain.GetValue(), 0.5);
  EXPECT_EQ(result.GetValue(), 1);
}
} // namespace
} // namespace Korva::AppEngine
