// The open and remove actions over a temporary tree with a recording
// desktop and the off-screen message boxes: what reaches the opener, the
// roots as the boundary, and what a removal may delete.
#include "Korva/AppEngine/GUIActions/COpenActions.h"
#include "Korva/AppEngine/GUIActions/IDesktop.h"

#include "../ActionTestModel.h"
#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Support/CSessionBus.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Korva::AppEngine::GUIActions {
namespace {
namespace fs = std::filesystem;
using Testing::Attributes;
using Testing::CActionTestModel;
namespace NG = Platform::NativeGUI;

// The fixture lays out two root folders, A and B, in a temporary tree, and the tests run the open,
// reveal and remove actions on paths inside and outside them. An action takes its path from a
// fixed attribute or from a model string that the test changes between runs. What happened is read
// from the requests of a recording desktop, from the calls noted on a session bus when the
// system's own desktop is used, or from the alerts and files left after a removal. The recording
// desktop reports success for every request, so tests that use it judge only what was asked for.
class CRecordingDesktop : public IDesktop
{
public:
  System::COpenReport Open(const char* path, const char* application) override
  {
    requests.push_back(std::string("open ") + path + "|" + application);
    return {true, {}};
  }
  System::COpenReport Reveal(const char* path) override
  {
    requests.push_back(std::string("reveal ") + path);
    return {true, {}};
  }
  std::vector<std::string> requests;
};

class OpenActions : public testing::Test
{
protected:
  // The manual and the docs folder exist only under B, the second root. A relative name that
  // resolves to them therefore shows that the search goes on when A has no such entry.
  OpenActions()
  {
    fs::create_directories(Path("A"));
    fs::create_directories(Path("B/docs"));
    std::ofstream(Path("B/manual.pdf")) << "pdf";
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  }
  std::string Path(const std::string& name) const { return folder.Join(name); }
  // Roots are separated by a semicolon and their order counts: "../B" taken from A, the first one,
  // leads to B itself.
  std::string Roots() const { return Path("A") + ";" + Path("B"); }
  size_t Alerts() const { return NG::COffscreenGUI::GetInstance().GetShownAlerts().size(); }

  Korva::Testing::CTestFolder folder;
  CActionTestModel model;
  CRecordingDesktop desktop;
};

TEST_F(OpenActions, OpenUrlPassesWebURLsAndFilesInsideTheRootsOnly)
{
  const std::string roots = Roots();
  // This needs a named string, because the table below stores only a pointer to its characters.
  const std::string outside = Path("../outside.pdf");
  // Web addresses pass with or without roots, unchanged down to the shell characters and the
  // capitals of the scheme. Other schemes are refused even with roots. A relative file needs
  // roots: "manual.pdf" becomes the full path under B with them and opens nothing without them. An
  // empty address still opens something when an application is named.
  const struct
  {
    const char* url;
    const char* application;
    bool withRoots;
    std::string request; // empty: nothing opened
  } cases[] = {
      {"https://example.com/a?b=$(x)`y`", "", false, "open https://example.com/a?b=$(x)`y`|"},
      {"HTTP://example.com/", "", true, "open HTTP://example.com/|"},
      {"", "Some App", false, "open |Some App"},
      {"manual.pdf", "", true, "open " + Path("B/manual.pdf") + "|"},
      {"file:///etc/passwd", "", false, ""},
      {"javascript:alert(1)", "", false, ""},
      {"smb://server/share", "", true, ""},
      {"manual.pdf", "", false, ""},
      {"../manual.pdf", "", true, ""},
      {outside.c_str(), "", true, ""},
      {"missing.pdf", "", true, ""},
      {"", "", false, ""},
  };
  for (const auto& c : cases)
  {
    // Clearing lets each case compare the whole list, so a second, unexpected request would fail
    // the case too.
    desktop.requests.clear();
    auto attributes = Attributes({{"url", c.url}, {"application", c.application}});
    // Without roots the attribute is left out altogether, not set to an empty text.
    if (c.withRoots)
      attributes.SetValue("root_path", roots.c_str());
    std::unique_ptr<ICustomAction> action(COpenURLActionFactory().CreateAction(attributes));
    dynamic_cast<COpenURLAction&>(*action).SetDesktop(desktop);
    // Connecting succeeds for the refused addresses as well, since the refusal is made only in
    // Execute.
    EXPECT_TRUE(model.Connect(*action));
    action->Execute();
    EXPECT_EQ(desktop.requests, c.request.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.request})
        << c.url;
  }
}

TEST_F(OpenActions, OpenDirectoryOpensFoldersAndRevealsFiles)
{
  const std::string roots = Roots();
  auto& url = model.AddString("url");
  std::unique_ptr<ICustomAction> action(
      COpenDirectoryActionFactory().CreateAction(Attributes({{"url_string_id", "url"}, {"root_path", roots.c_str()}})));
  dynamic_cast<COpenDirectoryAction&>(*action).SetDesktop(desktop);
  EXPECT_TRUE(model.Connect(*action));
  // One connected action serves all four values, because the string is read anew at each Execute.
  // The last two values must leave no request: one does not exist and the other climbs out of the
  // roots.
  for (const char* value : {"docs", "manual.pdf", "nowhere", "../.."})
  {
    url.SetValue(value);
    action->Execute();
  }
  EXPECT_EQ(desktop.requests,
            (std::vector<std::string>{"open " + Path("B/docs") + "|", "reveal " + Path("B/manual.pdf")}));
  // Built directly with an absolute path, as the preset menu does.
  COpenDirectoryAction reveal;
  reveal.SetDesktop(desktop);
  // This action has neither roots nor a connection to a model, and the absolute path is still
  // revealed.
  reveal.url.SetString(Path("B/manual.pdf").c_str());
  reveal.Execute();
  EXPECT_EQ(desktop.requests.back(), "reveal " + Path("B/manual.pdf"));
}

// Inside a host the system's desktop is the desktop portal: with none on
// the session bus (the test program's leads nowhere) nothing opens, and no
// portal opens a named application; the log says why.
TEST_F(OpenActions, InsideAHostWithoutADesktopPortalNothingOpensAndTheLogSaysWhy)
{
  std::unique_ptr<ICustomAction> url(
      COpenURLActionFactory().CreateAction(Attributes({{"url", "https://example.com/"}})));
  std::unique_ptr<ICustomAction> application(
      COpenURLActionFactory().CreateAction(Attributes({{"url", ""}, {"application", "Some App"}})));
  std::unique_ptr<ICustomAction> directory(COpenDirectoryActionFactory().CreateAction(
      Attributes({{"url", "docs"}, {"root_path", Path("B").c_str()}})));
  // While this scope lives, the process counts as a guest inside a host. No recording desktop is
  // set on the actions, so they go to the system's own one.
  const System::CProcessOwnerScope guest(nullptr);
  for (ICustomAction* action : {url.get(), application.get(), directory.get()})
  {
    EXPECT_TRUE(model.Connect(*action));
    (void)action->SetMessageLog(&model.log);
    action->Execute();
    (void)action->SetMessageLog(nullptr);
  }
  const std::string noPortal = std::string(" was not opened: ") + System::kNoDesktopPortal;
  // The named application is refused for a reason of its own, before the question of a portal
  // matters. The directory message quotes the path as resolved against the root, not the "docs"
  // that was passed in.
  EXPECT_EQ(model.Messages(),
            (std::vector<std::string>{"OpenUrl: 'https://example.com/'" + noPortal,
                                      "OpenUrl: 'Some App' was not opened: a plug-in inside a host starts no programs",
                                      "OpenDirectory: '" + Path("B/docs") + "'" + noPortal}));
}

// With a desktop portal on the session bus a skin's actions reach it, each
// with the one item the action's checks let through: a web address as it is,
// a file or folder inside the roots as a descriptor of that file, and never
// what lies outside them, through ".." or a link.
TEST_F(OpenActions, InsideAHostTheDesktopPortalOpensWhatTheSkinMayOpen)
{
  Korva::Testing::CSessionBus bus;
  ASSERT_TRUE(bus.StartPortal());
  // Declared after the bus, so on leaving the test the variable goes before the bus it points to.
  const Korva::Testing::CScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.GetAddress());
  fs::create_directories(Path("outside"));
  std::ofstream(Path("outside/secret.txt")) << "secret";
  // By its text "out/secret.txt" lies inside B, and only following the link shows that it leads
  // outside. The cases through "out" would pass a check that merely compares path prefixes.
  fs::create_directory_symlink(Path("outside"), Path("B/out"));
  const std::string roots = Path("B");
  // The portal receives a descriptor, so its record names the file the path finally resolves to.
  // Canonical paths keep the comparison valid when the temporary folder is itself reached through
  // a link.
  const std::string manual = fs::canonical(Path("B/manual.pdf")).string();
  const std::string docs = fs::canonical(Path("B/docs")).string();
  // The method depends on the action as well as on the item. The URL action sends the manual as
  // OpenFile, while the directory action sends it as OpenDirectory, which shows the folder around
  // it, and sends a real folder as OpenFile.
  const struct
  {
    bool directory;
    const char* url;
    std::string call; // empty: nothing reaches the portal
  } cases[] = {
      {false, "https://example.com/a?b=$(x) c", "OpenURI\thttps://example.com/a?b=$(x) c"},
      {false, "manual.pdf", "OpenFile\t" + manual},
      {false, "javascript:alert(1)", ""},
      {false, "../outside/secret.txt", ""},
      {false, "out/secret.txt", ""},
      {true, "docs", "OpenFile\t" + docs},
      {true, "manual.pdf", "OpenDirectory\t" + manual},
      {true, "out", ""},
      {true, "../..", ""},
  };
  const System::CProcessOwnerScope guest(nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.url);
    const auto attributes = Attributes({{"url", c.url}, {"root_path", roots.c_str()}});
    std::unique_ptr<ICustomAction> action(c.directory ? COpenDirectoryActionFactory().CreateAction(attributes)
                                                      : COpenURLActionFactory().CreateAction(attributes));
    EXPECT_TRUE(model.Connect(*action));
    (void)action->SetMessageLog(&model.log);
    // The bus keeps its records across the cases, so a case is judged by how far the number grew:
    // by one for an item let through, by none for a refused one.
    const size_t before = bus.Records("Open").size();
    action->Execute();
    (void)action->SetMessageLog(nullptr);
    const std::vector<std::string> calls = bus.Records("Open");
    // This has to stop the test on failure, because the last record is read below.
    ASSERT_EQ(calls.size(), before + (c.call.empty() ? 0 : 1));
    if (c.call.empty())
      continue;
    // The method and the item, without the sender, window and options.
    std::vector<std::string> fields;
    std::stringstream line(calls.back());
    for (std::string field; std::getline(line, field, '\t');)
      fields.push_back(field);
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(fields[0] + "\t" + fields[3], c.call);
  }
  // The refused items leave the log as empty as the opened ones do.
  EXPECT_EQ(model.Messages(), std::vector<std::string>{});
}

TEST_F(OpenActions, RemoveDirectoryDeletesOnlyWhatItMay)
{
  const std::string roots = Roots();
  fs::create_directories(Path("A/empty"));
  fs::create_directories(Path("A/full/inner"));
  std::ofstream(Path("A/full/inner/file.txt")) << "keep";
  fs::create_directories(Path("outside/precious"));
  fs::create_directory_symlink(Path("outside"), Path("A/out"));
  auto& url = model.AddString("url");
  // Both actions made here are bound to the same string, so one SetValue sets the target for
  // whichever of them runs next.
  auto make = [&](bool recursive) {
    auto attributes = Attributes({{"url_string_id", "url"}, {"root_path", roots.c_str()}});
    if (recursive)
      attributes.SetValue("recursive", "true");
    std::unique_ptr<ICustomAction> action(CRemoveDirectoryActionFactory().CreateAction(attributes));
    EXPECT_TRUE(model.Connect(*action));
    return action;
  };
  auto plain = make(false);
  auto recursive = make(true);
  // Not recursive: an empty folder goes; a full one, a file, a root do not.
  url.SetValue("empty");
  plain->Execute();
  EXPECT_FALSE(fs::exists(Path("A/empty")));
  EXPECT_EQ(Alerts(), 0u);
  // In order these are a folder with content, a file, the empty path and a root reached from its
  // neighbour. Only the empty one raises no alert, which makes three.
  for (const char* value : {"full", "manual.pdf", "", "../B"})
  {
    url.SetValue(value);
    plain->Execute();
  }
  EXPECT_TRUE(fs::exists(Path("A/full/inner/file.txt")));
  EXPECT_TRUE(fs::exists(Path("B/manual.pdf")));
  EXPECT_EQ(Alerts(), 3u) << "the empty path does nothing";
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  // Recursive: only after "Yes"; through a link out of the roots, never.
  url.SetValue("full");
  // The answer is an index into the buttons "Yes" and "No", so 1 declines here and the 0 queued
  // further down confirms.
  NG::COffscreenGUI::GetInstance().QueueMessageBoxAnswer(1);
  recursive->Execute();
  EXPECT_TRUE(fs::exists(Path("A/full/inner/file.txt")));
  EXPECT_EQ(Alerts(), 1u) << "the confirmation only";
  NG::COffscreenGUI::GetInstance().QueueMessageBoxAnswer(0);
  recursive->Execute();
  EXPECT_FALSE(fs::exists(Path("A/full")));
  // Two alerts stand for the declined and the confirmed run. The successful removal adds none of
  // its own. They have to be read before the record is cleared below.
  const auto& shown = NG::COffscreenGUI::GetInstance().GetShownAlerts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Confirm Directory Removal");
  EXPECT_EQ(shown[0].message, "Are you sure you want to permanently delete this directory?\n" + Path("A/full"));
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Yes", "No"}));
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  // The first path goes through the link in A to a folder outside the roots, the second names a
  // root. Each yields one alert, and no answer is queued because no question should come up.
  for (const char* value : {"out/precious", "../B"})
  {
    url.SetValue(value);
    recursive->Execute();
  }
  EXPECT_TRUE(fs::exists(Path("outside/precious")));
  EXPECT_EQ(Alerts(), 2u) << "refused before any confirmation";
  EXPECT_TRUE(fs::exists(Path("B/manual.pdf")));
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  // Without roots a relative path is refused.
  std::unique_ptr<ICustomAction> rootless(
      CRemoveDirectoryActionFactory().CreateAction(Attributes({{"url", "A"}})));
  rootless->Execute();
  EXPECT_TRUE(fs::exists(Path("A")));
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
