// A cell's editor window under a window manager (openbox on an Xvfb of the
// test's own), driven through the load-plug-in action as the cell's menu
// drives it: the window comes back where the user left it, whether the
// manager closed it or the menu hid it, and a skin loaded again (as a zoom
// loads it) opens again the editors the previous skin showed, where they
// stood, at the new zoom. Pictures go under the build folder
// ("HostingGUI-CellEditor-*.png").
#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"

#include "HostingGUITestSupport.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Support/CWindowManager.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

namespace Korva::Platform::NativeGUI {
// Screen places print as (x, y).
inline void PrintTo(const SPoint& point, std::ostream* out)
{
  *out << "(" << point.x << ", " << point.y << ")";
}
} // namespace Korva::Platform::NativeGUI

namespace Korva::Audio::PluginHost {
namespace {
using AppEngine::HostingActions::CLoadAudioPluginAction;
using AppEngine::HostingActions::CLoadAudioPluginActionFactory;
using Testing::CEditorCellValue;
using Testing::CFakeHostedEditor;

struct SPlaceCase
{
  const char* name;
  // Whether the skin keeps the editor's place in parameters of its own.
  bool positionParameters;
};

class X11CellEditorWindows : public Korva::Testing::CX11ServerTest, public ::testing::WithParamInterface<SPlaceCase>
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    m_manager = std::make_unique<Korva::Testing::CWindowManager>(m_server->GetDisplay());
    ASSERT_TRUE(m_manager->IsRunning()) << "openbox did not start";
    std::ofstream(m_skinFile) << "<SKIN/>";
    m_model = std::make_unique<AppEngine::HostingActions::Testing::CHostingTestModel>();
    m_model->AddParam("dsp.sample_rate", 1);
    m_model->AddParam("dsp.max_block_size", 64);
    m_model->AddParam("alive", 1);
    m_zoom = &m_model->AddParam("gui.actual_zoom", 100);
    auto& left = m_model->AddParam("cell.left");
    auto& top = m_model->AddParam("cell.top");
    for (DataModel::Objects::CCaptureParam* coordinate : {&left, &top})
    {
      coordinate->GetWritableInfo().SetMax(1e7);
      coordinate->SetValue(9999999); // centred at first
    }
    m_skin = std::make_unique<Testing::SSkinView>();
    m_skin->window.SetTitle("Skin");
    m_skin->window.Show(true);
    ASSERT_TRUE(m_manager->WaitUntilPlaced(TopLevel(m_skin->window.GetNativeWindow()), [this] { Pump(1); }));
    auto* published = new Runtime::CDynamicObject();
    published->AddInterface(
        new Core::TOwnership<GUI::IWidget>(&m_skin->view, Core::TOwnership<GUI::IWidget>::Borrowed),
        Runtime::TInterfaceTraits<GUI::IWidget>::GetInterfaceId());
    ASSERT_TRUE(m_model->objects.AddObject("korvaUI.widget", published, true));
    m_model->AddProperty("dsp.input_property4")
        .SetValue(CEditorCellValue(std::make_shared<Korva::Testing::STestPluginLog>(), &m_editor));
    m_action = NewAction();
    ASSERT_TRUE(m_model->Connect(*m_action)) << ::testing::PrintToString(m_model->Messages());
  }
  void TearDown() override
  {
    // Hidden first: an editor shown when its skin goes waits for the next.
    if (m_action != nullptr)
    {
      m_action->ShowEditorOrLoadError(false, true);
      m_action->Disconnect();
    }
    m_action.reset();
    m_model.reset();
    m_skin.reset();
    Pump();
    m_manager.reset();
    CX11ServerTest::TearDown();
  }

  // The cell's action of a skin just loaded, as the skin model makes it.
  std::unique_ptr<CLoadAudioPluginAction> NewAction()
  {
    std::vector<std::pair<std::string, std::string>> attributes{{"plugin_property_id", "dsp.input_property4"},
                                                                {"generic_editor_skin_path", m_skinFile},
                                                                {"display_prefix", "Cell 4: "}};
    if (GetParam().positionParameters)
    {
      attributes.emplace_back("plugin_editor_h_position_param_id", "cell.left");
      attributes.emplace_back("plugin_editor_v_position_param_id", "cell.top");
    }
    Containers::CNamedAttributes named;
    for (const auto& [name, value] : attributes)
      named.SetValue(name.c_str(), value.c_str());
    return std::unique_ptr<CLoadAudioPluginAction>(
        dynamic_cast<CLoadAudioPluginAction*>(CLoadAudioPluginActionFactory(nullptr, &m_windows).CreateAction(named)));
  }
  CPluginEditorWindow* Window() const
  {
    auto* window = dynamic_cast<CCellEditorWindow*>(m_action->GetEditorWindow());
    return window != nullptr ? &window->GetWindow() : nullptr;
  }
  static ::Window TopLevel(const Platform::NativeGUI::INativeWindow* native)
  {
    return native != nullptr ? static_cast<::Window>(native->GetNativeHandle()) : 0;
  }
  // "Show Editor" or "Hide Editor" of the cell's menu; the editor's
  // content corner on the screen once the manager has placed it.
  Platform::NativeGUI::SPoint ShowFromMenu()
  {
    m_action->ShowEditorOrLoadError(true, true);
    CPluginEditorWindow* window = Window();
    EXPECT_NE(window, nullptr);
    if (window == nullptr || !window->HasNativeWindow())
      return {-1, -1};
    const ::Window id = TopLevel(window->GetNativeWindow());
    EXPECT_TRUE(m_manager->WaitUntilPlaced(id, [this] { Pump(1); })) << "the editor's window was not shown";
    Pump();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_user, id, DefaultRootWindow(m_user), 0, 0, &x, &y, &child);
    return {x, y};
  }
  // Alt+F4 as the manager does it: _NET_CLOSE_WINDOW asks it, and it asks
  // the window to close.
  void CloseByManager()
  {
    const ::Window id = TopLevel(Window()->GetNativeWindow());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(m_user, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or a user's tool
    XSendEvent(m_user, DefaultRootWindow(m_user), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_user, False);
    PumpUntil([this] { return !Window()->HasNativeWindow(); });
    ASSERT_FALSE(Window()->HasNativeWindow()) << "the manager's close left the window";
  }
  void SavePicture(const std::string& what)
  {
    XSync(m_user, False);
    const Korva::Testing::CX11WindowPicture picture(m_user, DefaultRootWindow(m_user));
    ASSERT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/HostingGUI-CellEditor-" + GetParam().name + "-" + what +
                    ".png");
  }

  std::unique_ptr<Korva::Testing::CWindowManager> m_manager;
  Korva::Testing::CTestFolder m_folder;
  const std::string m_skinFile = m_folder.Join("generic.xml");
  std::unique_ptr<AppEngine::HostingActions::Testing::CHostingTestModel> m_model;
  DataModel::Objects::CCaptureParam* m_zoom = nullptr;
  CFakeHostedEditor m_editor;
  std::unique_ptr<Testing::SSkinView> m_skin;
  CCellEditorWindowFactory m_windows;
  std::unique_ptr<CLoadAudioPluginAction> m_action;
};

// The manager puts a window's frame where the window was asked to stand:
// asked for where its content stood, the window came back a title bar
// lower at every reopening, until it left the screen.
TEST_P(X11CellEditorWindows, AnEditorClosedByTheManagerOrHiddenOpensAgainWhereItStood)
{
  const Platform::NativeGUI::SPoint first = ShowFromMenu();
  SavePicture("first");
  for (int reopening = 1; reopening <= 4; ++reopening)
  {
    CloseByManager();
    EXPECT_EQ(ShowFromMenu(), first) << "reopened after the manager's close " << reopening;
  }
  for (int reopening = 1; reopening <= 2; ++reopening)
  {
    m_action->ShowEditorOrLoadError(false, true);
    Pump();
    EXPECT_EQ(ShowFromMenu(), first) << "shown again after the menu hid it " << reopening;
  }
  SavePicture("reopened");
}

// A zoom loads the skin again, with every action in it: the editor open
// before is open after, where it stood, at the new zoom.
TEST_P(X11CellEditorWindows, AnEditorOpenWhenTheSkinIsLoadedAgainIsOpenAfterItWhereItStoodAtTheNewZoom)
{
  const Platform::NativeGUI::SPoint before = ShowFromMenu();
  ASSERT_TRUE(m_editor.isOpen);
  EXPECT_DOUBLE_EQ(m_editor.scale, 1.0);

  m_action->Disconnect();
  m_action.reset();
  m_zoom->SetValue(150);
  m_action = NewAction();
  ASSERT_TRUE(m_model->Connect(*m_action));
  ASSERT_NE(Window(), nullptr) << "the zoom closed the editor";
  ASSERT_TRUE(Window()->HasNativeWindow());
  EXPECT_TRUE(m_editor.isOpen);
  EXPECT_DOUBLE_EQ(m_editor.scale, 1.5);
  const ::Window id = TopLevel(Window()->GetNativeWindow());
  ASSERT_TRUE(m_manager->WaitUntilPlaced(id, [this] { Pump(1); }));
  int x = 0;
  int y = 0;
  ::Window child = 0;
  XTranslateCoordinates(m_user, id, DefaultRootWindow(m_user), 0, 0, &x, &y, &child);
  EXPECT_EQ(Platform::NativeGUI::SPoint({x, y}), before);
  SavePicture("after-zoom");

  // Closed before the next load, it stays closed.
  CloseByManager();
  m_action->Disconnect();
  m_action = NewAction();
  ASSERT_TRUE(m_model->Connect(*m_action));
  EXPECT_TRUE(Window() == nullptr || !Window()->HasNativeWindow());
  EXPECT_FALSE(m_editor.isOpen);
}

INSTANTIATE_TEST_SUITE_P(Places, X11CellEditorWindows,
                         ::testing::Values(SPlaceCase{"KeptByTheWindow", false},
                                           SPlaceCase{"KeptByParameters", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Korva::Audio::PluginHost
