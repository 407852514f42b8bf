// Files dropped on a skin's drop target: which files are taken (their type,
// with its case), and which root folder they lie under (whole path
// elements, after normalisation); the bound objects that learn it.
#include "Korva/AppEngine/CustomActions/CFileDropHandlers.h"
#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/AppEngine/SkinUI/Connections/CObjectFileDataReceiver.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Platform/AppKit/CPasteboard.h"
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

class DroppedFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(skin.Load("<SKIN><STRING id='target'/><STRING id='path'/><STRING id='name'/>"
                          "<PARAM id='root' min='-1' max='5' default='-2'/><PARAM id='gain' max='10'/>"
                          "<EXPOSED_OBJECTS object_ids='target;path;name;root;gain'/></SKIN>"))
        << skin.AllMessages();
    for (const char* id : {"target", "path", "name", "root", "gain"})
      ASSERT_NE(Object(id), nullptr) << id;
    receiver.GetLoader().applicativeType = "system::filepath";
    receiver.GetLoader().SetObject(Object("target"));
    receiver.SetFilePathString(skin.String("path"));
    receiver.SetFileNameString(skin.String("name"));
    receiver.SetRootIndexParam(skin.Param("root"));
  }
  Runtime::IDynamicObject* Object(const char* id)
  {
    return skin.widget.GetSkin().GetModel().GetObjects().GetObject(id);
  }
  // A file of the object "gain" at 7, the object at 1 and the loader's.
  std::string SavedGain(const Korva::Testing::CTestFolder& folder)
  {
    const std::string saved = folder.Join("gain.obj");
    skin.Param("gain")->SetValue(7);
    EXPECT_TRUE(SaveObjectToFile(*Object("gain"), saved.c_str(), "", ""));
    skin.Param("gain")->SetValue(1);
    receiver.GetLoader().applicativeType = "";
    receiver.GetLoader().SetObject(Object("gain"));
    return saved;
  }
  System::CClipboard& Dropped(const std::string& path)
  {
    clipboard.Clear();
    EXPECT_TRUE(System::SetClipboardFileURL(clipboard, path.c_str()));
    return clipboard;
  }

  CLoadedSkin skin;
  CObjectFileDataReceiver receiver;
  System::CClipboard clipboard;
};

TEST_F(DroppedFiles, TypesAreMatchedWithTheirCase)
{
  const struct
  {
    const char* types;
    const char* file;
    bool taken;
  } cases[] = {
      {"*.preset,*.fxp", "/x/a.preset", true}, {"*.preset,*.fxp", "/x/a.fxp", true},
      {"*.preset,*.fxp", "/x/a.PRESET", false}, {"*.preset", "/x/a.txt", false},
      {"*.preset", "/x/noextension", false},    {"*.*", "/x/a.PRESET", true},
      {"", "/x/anything", true},                {"*.pre", "/x/a.preset", false},
  };
  for (const auto& test : cases)
  {
    receiver.SetFileTypes(test.types);
    EXPECT_EQ(receiver.CanReceive(Dropped(test.file)), test.taken) << test.types << " " << test.file;
  }
  System::CClipboard empty;
  EXPECT_FALSE(receiver.CanReceive(empty)) << "no file at all";
}

TEST_F(DroppedFiles, RootFoldersMatchWholeElementsOfNormalisedPaths)
{
  receiver.SetRootPaths("/x/Presets;/x/User/");
  const struct
  {
    const char* dropped;
    int root;
    const char* path;
    const char* name;
  } cases[] = {
      {"/x/Presets/Bass/deep.preset", 0, "Bass/deep.preset", "deep"},
      {"/x/User/mine.preset", 1, "mine.preset", "mine"},
      {"/X/USER/Mine.preset", 1, "Mine.preset", "Mine"}, // roots written by hand: case not compared
      {"/x/PresetsOther/a.preset", -1, "/x/PresetsOther/a.preset", "a"},
      {"/x/Presets/../etc/passwd", -1, "/x/etc/passwd", "passwd"},
      {"/x/Presets/./Lead//a.b.preset", 0, "Lead/a.b.preset", "a.b"},
      {"/elsewhere/z.preset", -1, "/elsewhere/z.preset", "z"},
  };
  for (const auto& test : cases)
  {
    ASSERT_TRUE(receiver.Receive(Dropped(test.dropped))) << test.dropped;
    EXPECT_EQ(skin.Param("root")->GetValue(), test.root) << test.dropped;
    EXPECT_STREQ(skin.String("path")->GetValue(), test.path) << test.dropped;
    EXPECT_STREQ(skin.String("name")->GetValue(), test.name) << test.dropped;
  }
}

// Roots may be written relative ("..", "presets"): a dropped path is under
// one only when it stays inside it after normalisation.
TEST_F(DroppedFiles, RelativeRootsHoldOnlyWhatStaysInsideThem)
{
  receiver.SetRootPaths("..;presets");
  const struct
  {
    const char* dropped;
    int root;
    const char* path;
  } cases[] = {
      {"../../x.obj", -1, "../../x.obj"},
      {"../x.obj", 0, "x.obj"},
      {"../sub/../x.obj", 0, "x.obj"},
      {"..", 0, ""},
      {"../..", -1, "../.."},
      {"presets/a/../../../y.obj", 0, "y.obj"},
      {"presets/../../y.obj", 0, "y.obj"},
      {"presets/./b.obj", 1, "b.obj"},
      {"presets/../../../y.obj", -1, "../../y.obj"},
  };
  for (const auto& test : cases)
  {
    std::string path = test.dropped;
    EXPECT_EQ(receiver.FindRoot(path), test.root) << test.dropped;
    EXPECT_EQ(path, test.path) << test.dropped;
  }
}

TEST_F(DroppedFiles, AFileTheObjectRefusesChangesNothing)
{
  Korva::Testing::CTestFolder folder;
  const std::string saved = SavedGain(folder);
  skin.String("path")->SetValue("before");
  const std::string broken = folder.Join("broken.obj");
  std::ofstream(broken) << "<not an object file";
  EXPECT_FALSE(receiver.Receive(Dropped(broken)));
  EXPECT_EQ(skin.Param("gain")->GetValue(), 1);
  EXPECT_STREQ(skin.String("path")->GetValue(), "before");
  ASSERT_TRUE(receiver.Receive(Dropped(saved)));
  EXPECT_EQ(skin.Param("gain")->GetValue(), 7);
  EXPECT_EQ(std::string(skin.String("path")->GetValue()), saved);
}
// Another program's drag (X11) announces a file and hands it over only at
// the drop: it is taken on trust until then, and a drop refused once the
// file is known says why in the log, naming the file.
TEST_F(DroppedFiles, AnAnnouncedFileIsTakenOnTrustAndARefusedDropSaysWhy)
{
  Korva::Testing::CTestFolder folder;
  std::filesystem::create_directories(folder.Join("Takes.wav"));
  std::ofstream(folder.Join("notes.txt")) << "text";
  std::ofstream(folder.Join("broken.wav")) << "not an object file";
  receiver.GetLoader().applicativeType = "";
  receiver.GetLoader().SetObject(Object("gain"));
  receiver.SetFileTypes("*.wav,*.WAV,*.aif");
  CoreUtilities::CMemMessageLog log;
  receiver.SetMessageLog(&log);

  Platform::CPasteboard* announced = Platform::CPasteboard::Create();
  const std::unique_ptr<char[]> type(System::ToPasteboardType(System::GetFileURLClipboardFormat()));
  announced->AddType(type.get());
  System::CClipboard dragged(announced);
  announced->Release();
  EXPECT_TRUE(receiver.CanReceive(dragged));
  receiver.OnDropRefused(dragged);
  EXPECT_EQ(log.GetMessageCount(), 0) << "nothing known yet, nothing said";

  const struct
  {
    std::string dropped;
    std::string said;
  } cases[] = {
      {folder.Join("notes.txt"), "Drop refused: \"notes.txt\" is not a file of a type taken here (*.wav, *.aif)."},
      {folder.Join("Takes.wav"), "Drop refused: \"Takes.wav\" is a folder; drop a file (*.wav, *.aif)."},
      {"http://example.invalid/a.wav", "Drop refused: what was dropped is not a file of this computer."},
  };
  for (const auto& test : cases)
  {
    log.Clear();
    System::CClipboard& dropped = Dropped(test.dropped);
    if (test.dropped.starts_with("http"))
    {
      dropped.Clear();
      ASSERT_TRUE(dropped.SetData(test.dropped.data(), static_cast<int>(test.dropped.size()),
                                  System::GetFileURLClipboardFormat()));
    }
    EXPECT_FALSE(receiver.CanReceive(dropped)) << test.dropped;
    receiver.OnDropRefused(dropped);
    ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1) << test.dropped;
    EXPECT_EQ(log.GetMessageText(0), test.said);
  }
  // Of the right type but not loadable: Receive says so.
  log.Clear();
  EXPECT_FALSE(receiver.Receive(Dropped(folder.Join("broken.wav"))));
  ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_EQ(log.GetMessageText(0), "Drop refused: \"" + folder.Join("broken.wav") + "\" could not be loaded here.");
}

// An action that keeps the object (a cell's load action) takes the file in
// place of the object's own loading, so that a drop does all a load does;
// the bound objects learn the file as before. Its refusal is said as the
// loader's is.
TEST_F(DroppedFiles, AnObjectsDropHandlerTakesTheFileInPlaceOfItsLoader)
{
  struct CRecordingHandler : IFileDropHandler
  {
    bool LoadDroppedFile(const char* path) override
    {
      taken.emplace_back(path);
      return answer;
    }
    std::vector<std::string> taken;
    bool answer = true;
  } handler;
  Korva::Testing::CTestFolder folder;
  const std::string saved = SavedGain(folder);
  CoreUtilities::CMemMessageLog log;
  receiver.SetMessageLog(&log);
  CFileDropHandlers handlers;
  receiver.SetFileDropHandlers(&handlers);
  handlers.SetFileDropHandler(*Object("gain"), handler);

  ASSERT_TRUE(receiver.Receive(Dropped(saved)));
  EXPECT_EQ(handler.taken, std::vector<std::string>{saved});
  EXPECT_EQ(skin.Param("gain")->GetValue(), 1) << "the object's own loading did not run";
  EXPECT_STREQ(skin.String("name")->GetValue(), "gain");
  EXPECT_EQ(log.GetMessageCount(), 0);

  handler.answer = false;
  skin.String("name")->SetValue("before");
  EXPECT_FALSE(receiver.Receive(Dropped(saved)));
  EXPECT_STREQ(skin.String("name")->GetValue(), "before");
  ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_EQ(log.GetMessageText(0), "Drop refused: \"" + saved + "\" could not be loaded here.");

  handlers.RemoveFileDropHandler(*Object("gain"), handler);
  ASSERT_TRUE(receiver.Receive(Dropped(saved)));
  EXPECT_EQ(handler.taken.size(), 2u) << "a removed handler takes nothing more";
  EXPECT_EQ(skin.Param("gain")->GetValue(), 7) << "the object loads the file itself again";
}

// Several files dragged at once: the first is taken, as before, and the log
// names those that were not, so the user knows the rest went nowhere; also
// when the first is refused.
TEST_F(DroppedFiles, OfSeveralFilesDroppedTheFirstIsTakenAndTheOthersAreNamed)
{
  CoreUtilities::CMemMessageLog log;
  receiver.SetMessageLog(&log);
  const struct
  {
    std::string list;
    std::string path;
    std::string said;
  } cases[] = {
      {"file:///x/one.wav\r\n", "/x/one.wav", ""},
      {"file:///x/one.wav\r\nfile:///x/My%20Take.wav\r\n", "/x/one.wav",
       "Only \"one.wav\" of the files dropped was taken (one file a drop); 1 other was not used: \"My Take.wav\"."},
      {"# from a file manager\r\nfile:///x/a.wav\r\nfile:///x/b.aif\r\nhttp://example.invalid/c.wav", "/x/a.wav",
       "Only \"a.wav\" of the files dropped was taken (one file a drop); 2 others were not used: \"b.aif\", "
       "\"c.wav\"."},
  };
  for (const auto& test : cases)
  {
    log.Clear();
    clipboard.Clear();
    ASSERT_TRUE(
        clipboard.SetData(test.list.data(), static_cast<int>(test.list.size()), System::GetFileURLClipboardFormat()));
    ASSERT_TRUE(receiver.Receive(clipboard)) << test.list;
    EXPECT_STREQ(skin.String("target")->GetValue(), test.path.c_str());
    if (test.said.empty())
    {
      EXPECT_EQ(log.GetMessageCount(), 0) << test.list;
      continue;
    }
    ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kWarning), 1) << test.list;
    EXPECT_EQ(log.GetMessageText(0), test.said);
  }
  // The first is refused: the drop is, and the others are named with it.
  log.Clear();
  receiver.SetFileTypes("*.wav");
  const std::string list = "file:///x/notes.txt\r\nfile:///x/take.wav\r\n";
  clipboard.Clear();
  ASSERT_TRUE(clipboard.SetData(list.data(), static_cast<int>(list.size()), System::GetFileURLClipboardFormat()));
  EXPECT_FALSE(receiver.CanReceive(clipboard));
  receiver.OnDropRefused(clipboard);
  ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_STREQ(log.GetMessageText(0),
               "Drop refused: \"notes.txt\" is not a file of a type taken here (*.wav). One file a "
               "drop: 1 other was not used: \"take.wav\".");
}
} // namespace
} // namespace Korva::AppEngine
