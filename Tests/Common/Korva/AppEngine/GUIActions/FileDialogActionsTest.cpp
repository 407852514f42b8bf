// The file and folder dialog actions against scripted dialogs over a
// temporary tree: where the dialog opens and what it proposes, what a choice
// writes back (relative to its root), the default extension, and the
// lookups' reports.
#include "Korva/AppEngine/GUIActions/CLaunchFileDialogAction.h"
#include "Korva/AppEngine/GUIActions/CLaunchFolderSelectDialogAction.h"

#include "../ActionTestModel.h"
#include "ScriptedDialogs.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Korva::AppEngine::GUIActions {
namespace {
namespace fs = std::filesystem;
using Testing::Attributes;
using Testing::CActionTestModel;
using Testing::CScriptedDialogs;

// Runs the actions over a temporary tree in which B has two subfolders and A does not exist at
// first. That lets the tests tell a root that was searched from one that was merely listed.
class FileDialogActions : public testing::Test
{
protected:
  FileDialogActions()
  {
    fs::create_directories(Path("B/presets"));
    fs::create_directories(Path("B/sub"));
  }
  std::string Path(const std::string& name) const { return folder.Join(name); }
  // The roots are separated by semicolons and counted from 0, so A is index 0 and B is index 1.
  std::string Roots() const { return Path("A") + ";" + Path("B"); }

  // An action of the factory over the attributes, connected to the model and
  // scripted.
  template <class Factory>
  std::unique_ptr<ICustomAction> Make(const Containers::CNamedAttributes& attributes)
  {
    // Serves both kinds of action: the casts find out which one the factory made and hand it the
    // scripted dialogs, so that no real dialog opens.
    Factory factory;
    std::unique_ptr<ICustomAction> action(factory.CreateAction(attributes));
    if (auto* file = dynamic_cast<CLaunchFileDialogAction*>(action.get()))
      file->SetDialogs(dialogs);
    if (auto* folderAction = dynamic_cast<CLaunchFolderSelectDialogAction*>(action.get()))
      folderAction->SetDialogs(dialogs);
    // Kept rather than checked here, because one test expects the connection to fail. Objects that
    // the attributes name must be in the model before this call.
    connected = model.Connect(*action);
    return action;
  }
  // What the last file dialog showed: folder "|" proposed name.
  std::string Shown() const
  {
    // Needs at least one dialog to have been shown, since back() on an empty list is undefined.
    const auto& choice = dialogs.shown.back().choice;
    return choice.folder + "|" + choice.name;
  }

  // Declared first and so destroyed last, after the model and the dialogs.
  Korva::Testing::CTestFolder folder;
  CActionTestModel model;
  CScriptedDialogs dialogs;
  bool connected = false;
};

TEST_F(FileDialogActions, TheDialogProposesTheModelPathOrOpensInTheDefaultFolderOrARoot)
{
  const std::string t = folder.GetPath();
  // Only the folder B/sub exists, not x.wav itself; the folder alone decides whether the path is
  // proposed.
  const std::string existing = t + "/B/sub/x.wav";
  const struct
  {
    bool save;
    const char* path;       // the path string, null: not bound
    // 1 points at B and 0 at A. Both -1 and 7 name no root; with 7 the relative path is still
    // found by trying the roots, because B/presets exists.
    double rootIndex;
    // Used by the save dialog alone, and only when the path gives no name: "gone/old.preset"
    // proposes old.preset although its folder is missing.
    const char* fileName;
    bool withDefault;       // "default_path" t/D
    bool withRoots;         // "root_path" t/A;t/B
    // Written as Shown gives it, folder then name. The folder ends in a slash when a name is
    // proposed, as in "D/|My Sound", and has none when the dialog merely opens there, as in "D|".
    std::string shown;
  } cases[] = {
      // A relative path resolved against the hinted root, then every root.
      {false, "presets/a.preset", 1, "", false, true, t + "/B/presets/|a.preset"},
      {false, "presets/a.preset", 0, "", false, true, t + "/B/presets/|a.preset"},
      {false, "presets/a.preset", 7, "", false, true, t + "/B/presets/|a.preset"},
      // An absolute path is proposed only when its folder exists.
      {false, existing.c_str(), -1, "", true, false, t + "/B/sub/|x.wav"},
      {false, "/no/such/x.wav", -1, "", true, false, t + "/D|"},
      // Nothing proposed: the default folder, else the hinted or first root.
      {false, "", -1, "", true, true, t + "/D|"},
      {false, "", 1, "", false, true, t + "/B|"},
      {false, "", -1, "", false, true, t + "/A|"},
      {false, "", -1, "", false, false, "|"},
      // The save dialog proposes a name in the start folder.
      {true, "", -1, "My Sound", true, false, t + "/D/|My Sound"},
      {true, "gone/old.preset", -1, "My Sound", true, true, t + "/D/|old.preset"},
      {false, "", -1, "My Sound", true, false, t + "/D|"},
      // Without a path string the dialog opens where the system chooses.
      {false, nullptr, -1, "", true, true, "|"},
  };
  for (const auto& c : cases)
  {
    // A fresh model for each case, because in one of them the path string must not exist.
    CActionTestModel caseModel;
    const std::string path = c.path != nullptr ? c.path : "";
    if (c.path != nullptr)
      caseModel.AddString("path", path.c_str());
    caseModel.AddString("name", c.fileName);
    caseModel.AddParam("root", c.rootIndex);
    // Locals rather than temporaries, so the pointers put into the attributes stay valid through
    // the whole case.
    const std::string defaultPath = t + "/D", roots = Roots();
    Containers::CNamedAttributes attributes = Attributes({{"file_name_string_id", "name"},
                                                          {"root_path_index_param_id", "root"}});
    // Leaving the attribute out is not the same as binding an empty string: without it even the
    // default folder and the roots are ignored.
    if (c.path != nullptr)
      attributes.SetValue("file_path_string_id", "path");
    if (c.withDefault)
      attributes.SetValue("default_path", defaultPath.c_str());
    if (c.withRoots)
      attributes.SetValue("root_path", roots.c_str());
    std::unique_ptr<ICustomAction> action(
        c.save ? CLaunchFileSaveDialogActionFactory().CreateAction(attributes)
               : CLaunchFileOpenDialogActionFactory().CreateAction(attributes));
    dynamic_cast<CLaunchFileDialogAction&>(*action).SetDialogs(dialogs);
    EXPECT_TRUE(caseModel.Connect(*action));
    action->Execute();
    EXPECT_EQ(Shown(), c.shown) << (c.save ? "save " : "open ") << path << " " << c.rootIndex;
    // Running the action can create a missing start folder. D and A are removed so that each case
    // finds the same tree; B stays because its subfolders are needed.
    fs::remove_all(t + "/D");
    fs::remove_all(t + "/A");
  }
}

TEST_F(FileDialogActions, AMissingStartFolderIsCreated)
{
  model.AddString("path");
  // Two levels are missing, so the parent has to be created as well.
  const std::string start = Path("new/deeper");
  auto action = Make<CLaunchFileOpenDialogActionFactory>(
      Attributes({{"file_path_string_id", "path"}, {"default_path", start.c_str()}}));
  action->Execute();
  EXPECT_TRUE(fs::is_directory(start));
}

TEST_F(FileDialogActions, AChoiceIsWrittenRelativeToItsRootAndCancelWritesOnlyTheResult)
{
  // The starting values differ from what the first case expects, so each of the four writes shows.
  auto& path = model.AddString("path", "old");
  auto& name = model.AddString("name", "keep");
  auto& root = model.AddParam("root", 5);
  auto& result = model.AddParam("result", 9);
  const std::string roots = Roots();
  auto action = Make<CLaunchFileOpenDialogActionFactory>(Attributes({{"file_path_string_id", "path"},
                                                                     {"file_name_string_id", "name"},
                                                                     {"root_path_index_param_id", "root"},
                                                                     {"result_param_id", "result"},
                                                                     {"title", "Load Preset"},
                                                                     {"file_types", "*.preset"},
                                                                     {"root_path", roots.c_str()}}));
  ASSERT_TRUE(connected);
  // The cases run in order on the same model. The first file lies under B and is stored relative
  // to it with index 1; the second lies under no root and keeps its full path with index -1. The
  // cancelled third run expects the values of the second, with only the result going to 0. The
  // name is stored without its extension.
  const struct
  {
    // An empty optional stands for a cancelled dialog.
    std::optional<std::string> answer;
    const char* path;
    const char* name;
    double root;
    double result;
  } cases[] = {
      {Path("B/presets/x.preset"), "presets/x.preset", "x", 1, 1},
      {std::string("/C/y.preset"), "/C/y.preset", "y", -1, 1},
      {std::nullopt, "/C/y.preset", "y", -1, 0},
  };
  for (const auto& c : cases)
  {
    dialogs.Answer(c.answer);
    action->Execute();
    EXPECT_STREQ(path.GetValue(), c.path);
    EXPECT_STREQ(name.GetValue(), c.name);
    EXPECT_EQ(root.GetValue(), c.root);
    EXPECT_EQ(result.GetValue(), c.result);
  }
  EXPECT_EQ(dialogs.shown.back().title, "Load Preset");
  // The dialog gets the bare extension, without the "*." of the attribute.
  EXPECT_EQ(dialogs.shown.back().choice.types, std::vector<std::string>{"preset"});
  EXPECT_FALSE(dialogs.shown.back().choice.save);
}

TEST_F(FileDialogActions, TheSaveDialogAddsTheFirstTypesExtension)
{
  // Only the first type counts, so "*.wav;*.aif" gives wav. A bare "*", "*.*" or an empty text
  // names no extension, and then none is added.
  const struct
  {
    const char* fileTypes;
    const char* extension;
  } cases[] = {{"*.wav;*.aif", "wav"}, {"*.preset", "preset"}, {"*", ""}, {"*.*", ""}, {"", ""}, {nullptr, ""}};
  // The null case is turned into "*" here, so the function itself is not called with null.
  for (const auto& c : cases)
    EXPECT_STREQ(CLaunchFileSaveDialogAction::DefaultExtensionOf(c.fileTypes ? c.fileTypes : "*").GetString(),
                 c.extension)
        << (c.fileTypes ? c.fileTypes : "null");

  auto& path = model.AddString("path");
  auto action = Make<CLaunchFileSaveDialogActionFactory>(
      Attributes({{"file_path_string_id", "path"}, {"file_types", "*.wav;*.aif"}}));
  // The answer has no extension, so the "wav" of the first type must be appended. No root is
  // given, so the full path is written.
  dialogs.Answer(Path("A/take"));
  action->Execute();
  EXPECT_EQ(std::string(path.GetValue()), Path("A/take.wav"));
  EXPECT_TRUE(dialogs.shown.back().choice.save);
}

TEST_F(FileDialogActions, UnknownIdentifiersAreReportedAndTheRestStillWorks)
{
  model.AddParam("number");
  auto& name = model.AddString("name");
  // Two different mistakes: "missing" does not exist, while "name" exists but is a string and
  // cannot serve as the result parameter. The file name and the root index are bound correctly.
  auto action = Make<CLaunchFileOpenDialogActionFactory>(Attributes(
      {{"file_path_string_id", "missing"}, {"result_param_id", "name"}, {"file_name_string_id", "name"},
       {"root_path_index_param_id", "number"}}));
  EXPECT_FALSE(connected);
  // The wrong object type gets its own wording, and the reports come in this order.
  EXPECT_EQ(model.Messages(), (std::vector<std::string>{"missing: Unknown identifier (object does not exist).",
                                                        "name: Unknown writable parameter identifier (wrong "
                                                        "object type)."}));
  dialogs.Answer(Path("B/sub/f.txt"));
  action->Execute();
  // The lookups that failed do not stop the others: the chosen name still arrives, without its
  // extension.
  EXPECT_STREQ(name.GetValue(), "f");
}

TEST_F(FileDialogActions, TheFolderDialogStartsInTheResolvedFolderAndWritesTheChoiceRelative)
{
  // "sub" exists only under B, so the dialog must start there although A is listed first.
  auto& path = model.AddString("path", "sub");
  const std::string roots = Roots();
  auto action = Make<CLaunchFolderSelectDialogActionFactory>(
      Attributes({{"file_path_string_id", "path"}, {"root_path", roots.c_str()}}));
  ASSERT_TRUE(connected);
  fs::create_directories(Path("A"));
  dialogs.Answer(Path("A/other"));
  action->Execute();
  EXPECT_EQ(dialogs.shown.back().folder, Path("B/sub"));
  // The choice lies under A this time and is stored relative to that root. No index parameter is
  // bound, so the string alone does not tell which root it was.
  EXPECT_STREQ(path.GetValue(), "other");
  // Choosing a root itself writes the empty path; the next run starts in
  // the first root.
  dialogs.Answer(Path("B"));
  action->Execute();
  EXPECT_STREQ(path.GetValue(), "");
  // Cancelled, so the run only shows where the dialog starts for an empty path, and that path
  // stays as it is.
  dialogs.Answer(std::nullopt);
  action->Execute();
  EXPECT_EQ(dialogs.shown.back().folder, Path("A"));
  EXPECT_STREQ(path.GetValue(), "");
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
