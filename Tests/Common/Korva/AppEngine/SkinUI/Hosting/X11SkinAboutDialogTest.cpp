// The about box on an Xvfb of the test's own: a tool panel titled after the
// product, showing its about skin with the product's variables, closed by
// Escape (XTEST) and by the skin's "CloseWindow" action once the click is
// over. Its picture is saved under the build folder (SkinUI-about.png).
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinAboutDialog.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {

constexpr char kAboutSkin[] =
    "<SKIN name='$SKIN_AUTHOR$' width='280' height='120' background_color='#203050' text_color='#f0f0f0'"
    " font_size='15' right_click_action='CloseWindow'>"
    "<COLUMN margin='12' spacing='6'><TEXT value='$SOFTWARE_NAME$ $SOFTWARE_VERSION$'/>"
    "<TEXT value='$SOFTWARE_COPYRIGHT$'/><TEXT value='Skin by $SKIN_AUTHOR$'/></COLUMN></SKIN>";

class X11SkinAboutDialog : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    // A file of each test's own: ctest runs the tests of this fixture at the
    // same time, and one of them writes a broken skin.
    path = std::filesystem::path(KORVA_TEST_BINARY_DIR) /
           (std::string("SkinUI-about-skin-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            "-" + std::to_string(getpid()) + ".xml");
    std::ofstream(path) << kAboutSkin;
    dialog = std::make_unique<CGUISkinAboutDialog>(path.c_str(), 1.0);
    dialog->SetProductInfo(DataModel::Objects::CProductInfo("Korva", "Trellion", "3.1", "(c) The makers"));
    dialog->SetSkinVariable("SKIN_AUTHOR", "Unknown");
    dialog->SetPosition(Core::C2DPoint(60, 60));
  }
  void TearDown() override
  {
    dialog.reset();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    CX11ServerTest::TearDown();
  }
  Window Native() const { return static_cast<Window>(dialog->GetNativeWindow()->GetNativeHandle()); }
  void Save(const std::string& name)
  {
    const Korva::Testing::CX11WindowPicture picture(m_user, Native());
    ASSERT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
    corner = picture.GetPixel(2, 2);
  }
  bool Open()
  {
    if (!dialog->Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)))
      return false;
    dialog->Show(true);
    Pump(6);
    return true;
  }

  std::filesystem::path path;
  std::unique_ptr<CGUISkinAboutDialog> dialog;
  unsigned long corner = 0;
};

TEST_F(X11SkinAboutDialog, OpensAsAToolPanelAndEscapeClosesIt)
{
  ASSERT_TRUE(Open());
  EXPECT_EQ(dialog->GetTitle(), std::string("About Trellion"));
  EXPECT_EQ(dialog->GetSkinWidget().GetName(), "Unknown") << "the host's variable reached the skin";
  EXPECT_TRUE(dialog->GetSkinWidget().IsActive());
  EXPECT_EQ(dialog->GetSkinWidget().GetSize(), Core::C2DSize(280, 120));
  const std::string type = m_server->Run("xprop -id " + std::to_string(Native()) + " _NET_WM_WINDOW_TYPE");
  EXPECT_NE(type.find("UTILITY"), std::string::npos) << type;
  Save("SkinUI-about.png");
  EXPECT_EQ(corner, 0x203050u);
  dialog->SetFocus(true);
  Pump();
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
  PumpUntil([&] { return !dialog->HasNativeWindow(); });
  EXPECT_FALSE(dialog->HasNativeWindow());
}

TEST_F(X11SkinAboutDialog, CloseWindowClosesAfterTheClickThatRanIt)
{
  ASSERT_TRUE(Open());
  Runtime::IDynamicObject* object = dialog->GetSkinWidget().GetModel().GetObjects().GetObject("CloseWindow");
  ASSERT_NE(object, nullptr);
  auto* action = static_cast<DataModel::Objects::IConstAction*>(
      object->GetInterface(Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()));
  ASSERT_NE(action, nullptr);
  action->Execute();
  EXPECT_TRUE(dialog->HasNativeWindow()) << "not inside the call that asked";
  PumpUntil([&] { return !dialog->HasNativeWindow(); });
  EXPECT_FALSE(dialog->HasNativeWindow());
  // Opened again, a right click (the skin's right-click action) closes it.
  ASSERT_TRUE(Open());
  XTestFakeMotionEvent(m_user, DefaultScreen(m_user), 200, 150, 0);
  XTestFakeButtonEvent(m_user, 3, True, 0);
  XTestFakeButtonEvent(m_user, 3, False, 0);
  PumpUntil([&] { return !dialog->HasNativeWindow(); });
  EXPECT_FALSE(dialog->HasNativeWindow());
}

// A skin's button bound to "CloseWindow", clicked as a user clicks it.
TEST_F(X11SkinAboutDialog, AButtonRunningCloseWindowClosesIt)
{
  std::ofstream(path) << "<SKIN width='280' height='120' background_color='#203050'>"
                         "<INVISIBLE_ACTION_BUTTON action_id='CloseWindow' width='280' height='120'/></SKIN>";
  ASSERT_TRUE(Open());
  Click(200, 120);
  PumpUntil([&] { return !dialog->HasNativeWindow(); });
  EXPECT_FALSE(dialog->HasNativeWindow());
}

TEST_F(X11SkinAboutDialog, ASkinThatFailsLeavesNoContentAndFailsTheCreation)
{
  std::ofstream(path) << "<SKIN><TEXT";
  dialog->GetSkinWidget().SetShowMessages(false);
  EXPECT_FALSE(dialog->Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
  EXPECT_FALSE(dialog->HasNativeWindow());
  EXPECT_FALSE(dialog->GetSkinWidget().IsLoaded());
}
} // namespace
} // namespace Korva::AppEngine
