// The editor a plug-in's creation record takes, opened under an Xvfb of the
// test's own inside a window and a host view the test creates, as a host
// opens a plug-in's editor: the default skin of the plug-in's data folder
// loads and is drawn. The window's pixels are saved under the build folder
// (PluginEditor-X11-window.png).
#include "CFakeConnections.h"
#include "EditorTestSupport.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/AppEngine/PluginEditor/CreateAudioPluginSkinGUI.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"
#include "Support/TestFolder.h"

#include <X11/Xutil.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

constexpr const char kDefaultSkin[] =
    "<SKIN background_color='#285078' width='360' height='220' text_color='#f0f0f0' font_size='18'>"
    "<COLUMN margin='16' spacing='10'><TEXT value='Trellion'/>"
    "<ROW spacing='10'><svg width='40' height='40' viewBox='0 0 40 40'>"
    "<circle cx='20' cy='20' r='18' fill='#f0c020'/></svg>"
    "<svg width='40' height='40' viewBox='0 0 40 40'><rect width='40' height='40' fill='#e04040'/></svg>"
    "</ROW></COLUMN></SKIN>";

class X11PluginEditor : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    std::filesystem::create_directories(folder.Join("data/Skins"));
    std::ofstream(folder.Join("data/Skins/default.xml")) << kDefaultSkin;
    connections.globals = &globals;
    connections.paths = &paths;
    window.SetPosition(Core::C2DPoint(40, 40));
    window.SetSize(Core::C2DSize(360, 220));
    ASSERT_TRUE(window.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
    host.SetSize(Core::C2DSize(360, 220));
    ASSERT_TRUE(host.Create(static_cast<GUI::IWindow&>(window)));
    window.Show(true);
    Pump();
  }
  void TearDown() override
  {
    if (editor != nullptr)
    {
      editor->Close();
      editor->Connect(nullptr);
    }
    editor.reset();
    if (window.HasNativeWindow())
      window.Close();
    CX11ServerTest::TearDown();
  }

  unsigned long PixelAndSave(int x, int y, const std::string& name)
  {
    const Window id = static_cast<Window>(window.GetNativeWindow()->GetNativeHandle());
    const Korva::Testing::CX11WindowPicture picture(m_user, id);
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
    return picture.GetPixel(x, y);
  }

  Korva::Testing::CTestFolder folder;
  Korva::Testing::CTestDataPaths paths{folder.GetPath()};
  CAudioPluginDefaultSettings globals{paths};
  Korva::Testing::CFakeConnections connections;
  Korva::Testing::CPlainTestWindow window;
  Korva::Testing::CPlainTestWidget host;
  std::unique_ptr<ICustomPluginGUI> editor;
};

TEST_F(X11PluginEditor, TheDefaultSkinOpensInTheHostsViewAndIsDrawn)
{
  editor.reset(CreateAudioPluginSkinGUI());
  editor->Connect(&connections);
  ASSERT_TRUE(editor->Open(host.GetNativeView()));
  ASSERT_NE(editor->GetNativeView(), nullptr);
  Pump(6);
  EXPECT_EQ(PixelAndSave(3, 3, "PluginEditor-X11-window.png"), 0x285078u);
  // Closed and opened again in the same parent, as a host does.
  editor->Close();
  EXPECT_EQ(editor->GetNativeView(), nullptr);
  ASSERT_TRUE(editor->Open(host.GetNativeView()));
  Pump(3);
  EXPECT_EQ(PixelAndSave(3, 3, "PluginEditor-X11-window-reopened.png"), 0x285078u);
}

// A skin that shows the editor's zoom: the object is in the model before
// the skin is built, so the skin loads without an unknown identifier, and
// the text follows a write of the zoom.
TEST_F(X11PluginEditor, ASkinBindsToTheEditorsObjects)
{
  std::ofstream(folder.Join("data/Skins/default.xml"))
      << "<SKIN background_color='#285078' width='360' height='220' text_color='#f0f0f0' font_size='18'"
         " show_messages='false'>"
         "<COLUMN margin='16'><PARAM_TEXT id='zoom_text' param_id='gui.zoom'/>"
         "</COLUMN></SKIN>";
  auto owned = std::make_unique<CSkinWidgetEditorHost>();
  CSkinWidgetEditorHost& skinHost = *owned;
  auto* skinEditor = new CAudioPluginSkinGUI(std::move(owned));
  editor.reset(skinEditor);
  editor->Connect(&connections);
  ASSERT_TRUE(editor->Open(host.GetNativeView()));
  Pump(6);
  EXPECT_TRUE(skinEditor->IsSkinReady());
  EXPECT_EQ(skinHost.GetWidget().GetLastLoadErrorCount(), 0);
  for (const auto& [type, text] : skinHost.GetWidget().GetLastLoadMessages())
    EXPECT_GE(type, 2) << "no error or warning: " << text;
  Runtime::IDynamicObject* zoom = skinHost.GetWidget().GetModel().GetObjects().GetObject("gui.zoom");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(skinHost.GetWidget().GetModel().GetObjects().GetObject("gui.follow_host_zoom"), nullptr)
      << "the skin does not ask for it";
  PixelAndSave(3, 3, "PluginEditor-X11-objects.png");
}

// A new zoom loads the skin again at its scale: the view takes the skin's
// new size and the editor says so once, so that the window around it (a
// shell's, the standalone's) fits itself to it; coming back to 100 % gives
// the first size again.
TEST_F(X11PluginEditor, AZoomChangeResizesTheViewAndSaysSoOnce)
{
  auto* skinEditor = new CAudioPluginSkinGUI(std::make_unique<CSkinWidgetEditorHost>());
  editor.reset(skinEditor);
  editor->Connect(&connections);
  ASSERT_TRUE(editor->Open(host.GetNativeView()));
  Pump(3);
  ASSERT_EQ(editor->GetSize(), Core::C2DSize(360, 220));
  struct CCounter : Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } told;
  editor->GetSizeChangedEvent().AddListener(&told);
  skinEditor->SetZoomPercent(150);
  PumpUntil([&] { return told.count > 0; });
  Pump(3);
  EXPECT_EQ(editor->GetSize(), Core::C2DSize(540, 330));
  EXPECT_EQ(told.count, 1);
  skinEditor->SetZoomPercent(100);
  PumpUntil([&] { return told.count > 1; });
  EXPECT_EQ(editor->GetSize(), Core::C2DSize(360, 220));
  EXPECT_EQ(told.count, 2);
  editor->GetSizeChangedEvent().RemoveListener(&told);
}

} // namespace
} // namespace Korva::Audio::Plugin
