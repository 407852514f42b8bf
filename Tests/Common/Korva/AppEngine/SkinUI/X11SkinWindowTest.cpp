// A skin shown in a real window on an Xvfb of the test's own: the host is a
// native widget, so the skin's root widget gets a native adapter of its own,
// opened in the host once the skin is built. The window's pixels are saved
// under the build folder (SkinUI-X11-window.png).
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/CSkinWidget.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "SampleSkin.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"
#include "Support/TestFolder.h"

#include <X11/Xutil.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {

class X11SkinWindow : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    window.SetPosition(Core::C2DPoint(40, 40));
    window.SetSize(Core::C2DSize(320, 200));
    ASSERT_TRUE(window.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
    host.SetSize(Core::C2DSize(320, 200));
    ASSERT_TRUE(host.Create(static_cast<GUI::IWindow&>(window)));
    window.Show(true);
    Pump();
  }
  void TearDown() override
  {
    loader.reset();
    skin.reset();
    if (window.HasNativeWindow())
      window.Close();
    CX11ServerTest::TearDown();
  }

  // The pixel at (x, y) of the window as 0xRRGGBB; the picture saved.
  unsigned long PixelAndSave(int x, int y, const std::string& name)
  {
    const Window id = static_cast<Window>(window.GetNativeWindow()->GetNativeHandle());
    const Korva::Testing::CX11WindowPicture picture(m_user, id);
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
    return picture.GetPixel(x, y);
  }

  std::string Messages() const
  {
    std::string all;
    for (int index = 0; index < log.GetMessageCount(); ++index)
      all += std::string(log.GetMessageText(index)) + "\n";
    return all;
  }

  CoreUtilities::CMemMessageLog log;
  Korva::Testing::CPlainTestWindow window;
  Korva::Testing::CPlainTestWidget host;
  CSkinParser parser{&log};
  std::unique_ptr<CSkinWidget> skin;
  std::unique_ptr<CSkinUIFactory> loader;
};

TEST_F(X11SkinWindow, SkinInANativeHostOpensItsRootAndDrawsIt)
{
  skin = std::make_unique<CSkinWidget>(nullptr, &host, nullptr, nullptr, &log);
  loader = std::make_unique<CSkinUIFactory>(&log, &parser, skin.get(), nullptr, nullptr);
  ASSERT_TRUE(loader->LoadString(
      "<SKIN background_color='#306090' width='320' height='200' text_color='#f0f0f0' font_size='16'>"
      "<COLUMN margin='12' spacing='8'><TEXT value='A skin on X11'/>"
      "<ROW spacing='10'><svg width='48' height='48' viewBox='0 0 48 48' currentcolor='#f0c020'>"
      "<circle cx='24' cy='24' r='22' fill='currentColor'/></svg>"
      "<svg width='48' height='48' viewBox='0 0 48 48'><rect width='48' height='48' fill='#e04040'/></svg>"
      "</ROW></COLUMN></SKIN>",
      nullptr))
      << log.GetMessageCount();
  ASSERT_TRUE(skin->GetSkin().OpenWidgets());
  Pump(6);
  EXPECT_EQ(PixelAndSave(3, 3, "SkinUI-X11-window.png"), 0x306090u);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Without light widgets every widget of the skin is native: each opens in
// the host, in document order, once the skin is built.
TEST_F(X11SkinWindow, SkinWithoutLightModeOpensEveryWidgetNatively)
{
  skin = std::make_unique<CSkinWidget>(nullptr, &host, nullptr, nullptr, &log);
  loader = std::make_unique<CSkinUIFactory>(&log, &parser, skin.get(), nullptr, nullptr);
  auto* text = new DataModel::Objects::CCaptureString("typed here");
  ASSERT_TRUE(skin->GetSkin().GetModel().AddString("s", static_cast<DataModel::ICaptureString*>(text), nullptr, 1));
  ASSERT_TRUE(loader->LoadString(
      "<SKIN light_mode='false' width='320' height='200'>"
      "<COLUMN spacing='6'><TEXT value='Native text' font_size='14'/>"
      "<TEXT_EDIT_BOX string_id='s' width='160' height='24' background_color='#ffffff'/></COLUMN></SKIN>",
      nullptr))
      << Messages();
  ASSERT_TRUE(skin->GetSkin().OpenWidgets());
  Pump(6);
  // Two native children of the host: the text's adapter and the field.
  const Window id = static_cast<Window>(window.GetNativeWindow()->GetNativeHandle());
  int views = 0;
  std::function<void(Window)> count = [&](Window parent) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(m_user, parent, &root, &up, &children, &n) == 0)
      return;
    for (unsigned int i = 0; i < n; ++i)
    {
      ++views;
      count(children[i]);
    }
    if (children != nullptr)
      XFree(children);
  };
  count(id);
  EXPECT_GE(views, 3) << "the host and its two widgets";
  (void)PixelAndSave(1, 1, "SkinUI-X11-native-window.png");
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// A skin's own WINDOW as a real X11 window: made when the skin opens,
// mapped and unmapped through ".visible", moved through ".h_position" and
// ".v_position" (negative values too). Its pixels are saved under the build
// folder (SkinUI-X11-skin-window.png). Modal windows are left to the
// off-screen tests: a modal session here would hold the test's thread.
TEST_F(X11SkinWindow, SkinWindowIsShownHiddenAndPlacedThroughItsObjects)
{
  skin = std::make_unique<CSkinWidget>(nullptr, &host, nullptr, nullptr, &log);
  loader = std::make_unique<CSkinUIFactory>(&log, &parser, skin.get(), nullptr, nullptr);
  ASSERT_TRUE(loader->LoadString(
      "<SKIN width='320' height='200' background_color='#202020'>"
      "<WINDOW id='tools' title='Tools' width='120' height='90' h_position='30' v_position='40' "
      "background_color='#c04080'><COLUMN margin='10'><TEXT value='Tools' font_size='14' text_color='#ffffff'/>"
      "</COLUMN></WINDOW>"
      "<EXPOSED_OBJECTS object_ids='tools.visible;tools.h_position;tools.v_position'/></SKIN>",
      nullptr))
      << Messages();
  ASSERT_TRUE(skin->GetSkin().OpenWidgets()) << Messages();
  ASSERT_EQ(skin->GetSkin().GetWindows().size(), 1u);
  GUI::IWindow& tools = *skin->GetSkin().GetWindows().front();
  ASSERT_NE(tools.GetNativeWindow(), nullptr);
  const Window id = static_cast<Window>(tools.GetNativeWindow()->GetNativeHandle());
  const auto mapped = [&] {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_user, id, &attributes);
    return attributes.map_state == IsViewable;
  };
  Pump();
  EXPECT_FALSE(mapped()) << "a WINDOW without \"visible\" stays hidden";
  auto param = [&](const char* name) {
    Runtime::IDynamicObject* object = skin->GetSkin().GetModel().GetObjects().GetObject(name);
    return static_cast<DataModel::ICaptureParam*>(
        object->GetInterface(Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()));
  };
  param("tools.visible")->SetValue(1);
  Pump(6);
  EXPECT_TRUE(mapped());
  EXPECT_EQ(tools.GetPosition(), Core::C2DPoint(30, 40));
  // Negative positions (a screen to the left) are kept and applied.
  param("tools.h_position")->SetValue(-20);
  Pump(6);
  EXPECT_EQ(tools.GetPosition().GetX(), -20);
  EXPECT_EQ(param("tools.h_position")->GetValue(), -20);
  param("tools.h_position")->SetValue(50);
  Pump(6);
  {
    const Korva::Testing::CX11WindowPicture picture(m_user, id);
    ASSERT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-X11-skin-window.png");
    EXPECT_EQ(picture.GetPixel(2, picture.GetHeight() - 3), 0xc04080u);
  }
  param("tools.visible")->SetValue(0);
  Pump(6);
  EXPECT_FALSE(mapped());
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// The product-sized sample skin (SampleSkin.h) loaded into a window of
// 900 x 420 and shown: its pixels and those of its shown window are saved
// under the build folder (SkinUI-X11-sample.png, SkinUI-X11-sample-tools.png).
TEST_F(X11SkinWindow, SampleSkinLoadsAndShowsItsWindowsSubSkinsAndCanvas)
{
  window.SetSize(Core::C2DSize(900, 420));
  host.SetSize(Core::C2DSize(900, 420));
  Pump();
  Korva::Testing::CTestFolder folder;
  const std::string main = Testing::WriteSampleSkin(folder.Join(""));
  AppEngineAngelScript::CASAppScriptEngineFactory engines;
  skin = std::make_unique<CSkinWidget>(nullptr, &host, nullptr, nullptr, &log);
  skin->GetSkin().GetModel().SetScriptEngineFactory(&engines);
  loader = std::make_unique<CSkinUIFactory>(&log, &parser, skin.get(), nullptr, nullptr);
  ASSERT_TRUE(loader->LoadFile(main.c_str(), nullptr)) << Messages();
  ASSERT_TRUE(skin->GetSkin().OpenWidgets()) << Messages();
  Pump(10);
  EXPECT_EQ(skin->GetSkin().GetWindows().size(), 3u);
  EXPECT_EQ(skin->GetSkin().GetSubSkins().size(), 9u) << "eight panels and the editor window's content";
  for (CGUISubSkinLightWidget* panel : skin->GetSkin().GetSubSkins())
    EXPECT_TRUE(panel->IsSubSkinLoaded());
  // The background of the skin and the strips' colour.
  EXPECT_EQ(PixelAndSave(3, 3, "SkinUI-X11-sample.png"), 0x1b1e23u);
  GUI::IWindow& tools = *skin->GetSkin().GetWindows().front();
  ASSERT_TRUE(tools.IsVisible());
  const Window id = static_cast<Window>(tools.GetNativeWindow()->GetNativeHandle());
  const Korva::Testing::CX11WindowPicture picture(m_user, id);
  ASSERT_TRUE(picture.IsValid());
  picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-X11-sample-tools.png");
  EXPECT_EQ(picture.GetPixel(2, picture.GetHeight() - 3), 0x40304au);
}
} // namespace
} // namespace Korva::AppEngine
