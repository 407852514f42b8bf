// The load-plug-in action with the product's editor windows: the show,
// left and top parameters of a cell drive a real (off-screen) editor
// window that shows the plug-in's editor, or the generic skin editor of a
// plug-in without one.
#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"

#include "HostingGUITestSupport.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Korva::Audio::PluginHost {
namespace {
using AppEngine::HostingActions::CLoadAudioPluginAction;
using AppEngine::HostingActions::CLoadAudioPluginActionFactory;
using AppEngine::Testing::Attributes;
using Testing::CEditorCellValue;
using Testing::CFakeHostedEditor;

// The order of the members matters: the folder comes before the path inside it, the model before
// the parameters it hands out, and the action last, because it uses the skin path and the window
// factory and must be destroyed before them.
class CellEditorWindowLinkTest : public ::testing::Test
{
protected:
  CellEditorWindowLinkTest()
  {
    // Written before the action connects; when the action was built it received just the path.
    std::ofstream(m_skinFile) << "<SKIN/>";
    m_model.AddParam("dsp.sample_rate", 1);
    m_model.AddParam("dsp.max_block_size", 64);
    m_model.AddParam("alive", 1);
    // Both ranges are widened before the values are set, so 140 and 90 lie within them.
    m_left.GetWritableInfo().SetMax(1e7);
    m_top.GetWritableInfo().SetMax(1e7);
    m_left.SetValue(140);
    m_top.SetValue(90);
    auto* published = new Runtime::CDynamicObject();
    // Borrowed, because the view is a part of m_skin and must not be deleted along with the
    // published object.
    published->AddInterface(
        new Core::TOwnership<GUI::IWidget>(&m_skin.view, Core::TOwnership<GUI::IWidget>::Borrowed),
        Runtime::TInterfaceTraits<GUI::IWidget>::GetInterfaceId());
    EXPECT_TRUE(m_model.objects.AddObject("korvaUI.widget", published, true));
    m_cell.SetValue(CEditorCellValue(std::make_shared<Korva::Testing::STestPluginLog>(), &m_editor));
    // Connecting comes last, once the parameters, the skin's widget and the filled cell are in
    // place.
    EXPECT_TRUE(m_model.Connect(*m_action)) << ::testing::PrintToString(m_model.Messages());
  }
  // Runs before the members are destroyed, so the action lets go of the editor and the view while
  // both still exist.
  ~CellEditorWindowLinkTest() override { m_action->Disconnect(); }
  // Returns null while the action has no editor window. Tests ask again after a change, since
  // emptying the cell takes the window away.
  CPluginEditorWindow* Window()
  {
    auto* window = dynamic_cast<CCellEditorWindow*>(m_action->GetEditorWindow());
    return window != nullptr ? &window->GetWindow() : nullptr;
  }

  Korva::Testing::CTestFolder m_folder;
  const std::string m_skinFile = m_folder.Join("generic.xml");
  AppEngine::HostingActions::Testing::CHostingTestModel m_model;
  DataModel::Objects::CCaptureParam& m_show = m_model.AddParam("cell.show");
  DataModel::Objects::CCaptureParam& m_left = m_model.AddParam("cell.left");
  DataModel::Objects::CCaptureParam& m_top = m_model.AddParam("cell.top");
  DataModel::Objects::CCaptureCustomProperty& m_cell = m_model.AddProperty("dsp.input_property4");
  CFakeHostedEditor m_editor;
  Testing::SSkinView m_skin;
  CCellEditorWindowFactory m_windows;
  // The action factory is a temporary and is gone after this initializer, whereas m_windows,
  // passed by address, outlives the action.
  std::unique_ptr<CLoadAudioPluginAction> m_action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory(nullptr, &m_windows)
          .CreateAction(Attributes({{"plugin_property_id", "dsp.input_property4"},
                                    {"plugin_show_editor_param_id", "cell.show"},
                                    {"plugin_editor_h_position_param_id", "cell.left"},
                                    {"plugin_editor_v_position_param_id", "cell.top"},
                                    {"generic_editor_skin_path", m_skinFile.c_str()},
                                    {"display_prefix", "Cell 4: "}})))};
};

TEST_F(CellEditorWindowLinkTest, TheShowParameterOpensTheEditorInAWindowOfTheSkinsWindowWhereLeftAndTopSay)
{
  // Connecting alone makes no window, even with a plug-in that has an editor; the show parameter
  // does.
  EXPECT_EQ(Window(), nullptr);
  m_show.SetValue(1);
  CPluginEditorWindow* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(m_editor.isOpen);
  EXPECT_EQ(m_editor.parent, window->GetEditorView().GetNativeView());
  EXPECT_EQ(window->GetParentWindow(), m_skin.window.GetNativeWindow());
  // The display prefix comes first, then the plug-in's name and its format in brackets.
  EXPECT_STREQ(window->GetTitle(), "Cell 4: Test Plug-in (Test)");
  EXPECT_EQ(window->GetPosition(), Core::C2DPoint(140, 90));

  // The user's close box: the parameter follows, the editor closes.
  ASSERT_TRUE(window->OnNativeWindowShouldClose(*window->GetNativeWindow()));
  // Closing through the native window takes the user's path, so the action must write 0 back to
  // the show parameter. Were it left at 1, setting it to 1 below would be no change and could not
  // reopen the editor.
  window->GetNativeWindow()->Close();
  EXPECT_EQ(m_show.GetValue(), 0);
  EXPECT_FALSE(m_editor.isOpen);
  m_show.SetValue(1);
  EXPECT_TRUE(m_editor.isOpen);
  EXPECT_TRUE(Window()->IsVisible());
  EXPECT_EQ(Window()->GetPosition(), Core::C2DPoint(140, 90));
}

TEST_F(CellEditorWindowLinkTest, TheEditorWindowGoesWithTheSkinsViewAndComesBackWithTheNextOne)
{
  m_show.SetValue(1);
  ASSERT_NE(Window(), nullptr);
  ASSERT_TRUE(m_editor.isOpen);
  m_skin.view.DestroyNative(); // a host closes the product's editor
  EXPECT_FALSE(m_editor.isOpen);
  // The wrapper survives while its native window goes, so Window() can still be called here.
  EXPECT_FALSE(Window()->HasNativeWindow());
  EXPECT_EQ(m_show.GetValue(), 1) << "not the user's close: the editor is still meant to be shown";
  // No parameter is touched: the show parameter still at 1 is what brings the editor back in the
  // new view, at the place left and top give.
  ASSERT_TRUE(m_skin.view.Create(static_cast<GUI::IWindow&>(m_skin.window)));
  EXPECT_TRUE(m_editor.isOpen);
  EXPECT_TRUE(Window()->IsVisible());
  EXPECT_EQ(Window()->GetPosition(), Core::C2DPoint(140, 90));
}

TEST_F(CellEditorWindowLinkTest, APluginWithoutAnEditorShowsTheGenericOneAndEmptyingTheCellTakesTheWindow)
{
  m_show.SetValue(1);
  ASSERT_NE(Window(), nullptr);
  // The show parameter stays at 1 through the swaps below, so each new plug-in has to appear
  // without being asked for again.
  m_cell.SetValue(CEditorCellValue(std::make_shared<Korva::Testing::STestPluginLog>(), nullptr));
  ASSERT_NE(Window(), nullptr) << "a new plug-in shows in the same window";
  EXPECT_FALSE(m_editor.isOpen);
  ASSERT_NE(Window()->GetEditor(), nullptr) << "the generic editor stands in";
  // Together with the check above, this tells the generic editor from both an empty window and the
  // former plug-in's editor.
  EXPECT_NE(Window()->GetEditor(), &m_editor);

  m_cell.SetValue(CEditorCellValue(std::make_shared<Korva::Testing::STestPluginLog>(), &m_editor));
  EXPECT_EQ(Window()->GetEditor(), &m_editor) << "and goes with its plug-in";
  EXPECT_TRUE(m_editor.isOpen);
  // A freshly made property supplies the value of an empty cell. With no plug-in left there is
  // nothing for the generic editor to show either, so the window itself goes.
  m_cell.SetValue(DataModel::Objects::CCaptureCustomProperty().GetValue());
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(m_editor.isOpen);
}

} // namespace
} // namespace Korva::Audio::PluginHost
