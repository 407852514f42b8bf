/*
 * Runs the plug-in editor widget against a fake editor, a test model and a skin view, and checks
 * when the editor opens, where it opens and what size the widget then reports. The fixture puts a
 * plug-in and its editor into a model property and publishes the skin's view; Connect then builds
 * a widget from attributes through the factory and links it to that model. From there the tests
 * change the property's value, the show parameter or the native view, and read the result from the
 * fake's flags and counters and from the widget's size. A widget is disconnected before it is
 * destroyed or replaced, because the model and the fake editor outlive it.
 */
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidget.h"

#include "HostingGUITestSupport.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Korva::Audio::PluginHost {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CEditorCellValue;
using Testing::CFakeHostedEditor;
using Testing::CGuiConnection;
using Testing::SSkinView;

// Takes ownership of the object the factory creates. The dynamic_cast turns a widget of another
// type into null, which the attribute test asserts against before it reads the settings.
std::unique_ptr<CPluginEditorWidget> MakeWidget(const Containers::CNamedAttributes& attributes)
{
  return std::unique_ptr<CPluginEditorWidget>(
      dynamic_cast<CPluginEditorWidget*>(CPluginEditorWidgetFactory::GetShared().CreateWidget(attributes)));
}

// Both flags are on for the exact text "true" and off for the other spellings tried: "True",
// "TRUE", "1", "yes", "true " with a trailing space, an empty value and an absent attribute.
TEST(CPluginEditorWidgetFactory, ReadsTheElementsAttributes)
{
  struct SCase
  {
    const char* keepOpen; // null: absent
    const char* useGeneric;
    bool keepOpenRead;
    bool useGenericRead;
  };
  for (const SCase& c : {SCase{"true", "true", true, true}, SCase{"True", "TRUE", false, false},
                         SCase{"1", "yes", false, false}, SCase{nullptr, nullptr, false, false},
                         SCase{"true ", "", false, false}})
  {
    Containers::CNamedAttributes attributes = Attributes({{"plugin_property_id", "dsp.input_property3"},
                                                          {"show_plugin_param_id", "show3"},
                                                          {"generic_editor_skin_path", "Skins/Generic.xml"}});
    // A null leaves the attribute out altogether, which keeps absent apart from present but empty:
    // the fourth row omits use_generic_editor, the fifth sets it to "".
    if (c.keepOpen != nullptr)
      attributes.SetValue("keep_open", c.keepOpen);
    if (c.useGeneric != nullptr)
      attributes.SetValue("use_generic_editor", c.useGeneric);
    const auto widget = MakeWidget(attributes);
    ASSERT_NE(widget, nullptr);
    const auto& settings = widget->GetSettings();
    EXPECT_EQ(settings.pluginPropertyId, "dsp.input_property3");
    EXPECT_EQ(settings.showPluginParamId, "show3");
    EXPECT_EQ(settings.genericEditorSkinPath, "Skins/Generic.xml");
    EXPECT_EQ(settings.keepOpen, c.keepOpenRead) << (c.keepOpen ? c.keepOpen : "(absent)");
    EXPECT_EQ(settings.useGenericEditor, c.useGenericRead) << (c.useGeneric ? c.useGeneric : "(absent)");
  }
  // Two calls must return the same address, so the factory is shared and not made anew per call.
  EXPECT_EQ(&CPluginEditorWidgetFactory::GetShared(), &CPluginEditorWidgetFactory::GetShared());
  EXPECT_STREQ(CPluginEditorWidgetFactory::kElementName, "PLUGIN_EDITOR_WIDGET");
}

// Members are destroyed in reverse order, so the widget goes first, then the connection, the skin
// and the fake editor, with the model last. Keep m_widget at the end and m_model ahead of
// m_connection, which is built from it.
class CPluginEditorWidgetTest : public ::testing::Test
{
protected:
  CPluginEditorWidgetTest()
  {
    m_cell = &m_model.AddProperty("dsp.input_property0");
    // The value shares the log and takes the editor by address. The log outlives the plug-in, so
    // its destroyed flag can still be read once the last reference to the plug-in is gone.
    m_cell->SetValue(CEditorCellValue(m_pluginLog, &m_editor));
    m_connection.PublishWidget(m_skin.view);
  }
  ~CPluginEditorWidgetTest() override
  {
    // Disconnects while the model, the view and the editor still exist. The widget is null here in
    // tests that reset it themselves.
    if (m_widget != nullptr)
      m_widget->Disconnect();
  }
  bool Connect(std::initializer_list<std::pair<const char*, const char*>> extra = {})
  {
    Containers::CNamedAttributes attributes = Attributes({{"plugin_property_id", "dsp.input_property0"}});
    for (const auto& [name, value] : extra)
      attributes.SetValue(name, value);
    // Assigning destroys a previous widget without disconnecting it, so a test that connects twice
    // calls Disconnect in between.
    m_widget = MakeWidget(attributes);
    return m_connection.Connect(*m_widget);
  }
  // Read from the widget and not from the fake, so a size counts only once the widget has taken it
  // over.
  Core::C2DSize Reported() const { return Core::C2DSize(m_widget->GetWidth(), m_widget->GetHeight()); }

  AppEngine::HostingActions::Testing::CHostingTestModel m_model;
  std::shared_ptr<Korva::Testing::STestPluginLog> m_pluginLog = std::make_shared<Korva::Testing::STestPluginLog>();
  CFakeHostedEditor m_editor;
  DataModel::Objects::CCaptureCustomProperty* m_cell = nullptr;
  SSkinView m_skin;
  CGuiConnection m_connection{m_model};
  std::unique_ptr<CPluginEditorWidget> m_widget;
};

TEST_F(CPluginEditorWidgetTest, OpensTheEditorInTheSkinsViewAtTheSkinsZoomAndReportsItsSize)
{
  // The zoom is a percentage, so 150 reaches the editor as a scale of 150 / 100 = 1.5. It is added
  // before Connect, so the widget finds it when it opens the editor. The reported 400 by 300 is
  // the editor's own size, not multiplied by the scale.
  m_model.AddParam("gui.actual_zoom", 150);
  ASSERT_TRUE(Connect());
  EXPECT_TRUE(m_editor.isOpen);
  EXPECT_EQ(m_editor.parent, m_skin.view.GetNativeView());
  EXPECT_DOUBLE_EQ(m_editor.scale, 1.5);
  EXPECT_EQ(Reported(), Core::C2DSize(400, 300));
  ASSERT_FALSE(m_connection.notifier.sizes.empty());
  EXPECT_EQ(m_connection.notifier.sizes.back(), Core::C2DSize(400, 300));
  // One timer with the idle period runs while the editor is open, and one tick of it gives the
  // editor one idle call.
  EXPECT_EQ(m_connection.timers.timers.size(), 1u);
  EXPECT_EQ(m_connection.timers.timers[0].first, CPluginEditorWidget::kIdlePeriodMs);
  m_connection.timers.Tick();
  EXPECT_EQ(m_editor.idles, 1);

  m_editor.Resize(640, 480);
  EXPECT_EQ(Reported(), Core::C2DSize(640, 480));
  m_editor.Resize(200, 100);
  EXPECT_EQ(Reported(), Core::C2DSize(200, 100)) << "the place follows the editor as it grows and shrinks";
  // The count is taken after the shrink to 200 by 100, so repeating that size must leave it as it
  // is.
  const int updates = m_connection.notifier.updates;
  m_editor.Resize(200, 100);
  EXPECT_EQ(m_connection.notifier.updates, updates) << "an unchanged size asks the layout for nothing";

  m_model.AddParam("unused");
  // Disconnecting both closes the editor and removes the idle timer; a timer left behind would
  // call into a widget that may be gone.
  m_widget->Disconnect();
  EXPECT_FALSE(m_editor.isOpen);
  EXPECT_TRUE(m_connection.timers.timers.empty());
}

TEST_F(CPluginEditorWidgetTest, TheShowParameterClosesTheEditorUnlessItIsKeptOpen)
{
  for (const bool keepOpen : {false, true})
  {
    // Both passes use the same model, so each adds a show parameter under its own id. It starts at
    // 1, so the editor is open straight after Connect.
    auto& show = m_model.AddParam(keepOpen ? "show.kept" : "show.closed", 1);
    ASSERT_TRUE(Connect({{"show_plugin_param_id", keepOpen ? "show.kept" : "show.closed"},
                         {"keep_open", keepOpen ? "true" : "false"}}));
    ASSERT_TRUE(m_editor.isOpen);
    // The fake's counter carries over between passes, hence the comparison with a starting value.
    // Without keep_open it goes from 1 to 2 as the editor reopens; in the second pass Connect
    // makes it 3, and hiding and showing leave it there.
    const int opens = m_editor.opens;
    show.SetValue(0);
    EXPECT_EQ(m_editor.isOpen, keepOpen);
    EXPECT_EQ(Reported(), Core::C2DSize(0, 0)) << "hidden, the place is empty whether or not the editor stays";
    show.SetValue(1);
    EXPECT_TRUE(m_editor.isOpen);
    EXPECT_EQ(m_editor.opens, keepOpen ? opens : opens + 1);
    EXPECT_EQ(Reported(), Core::C2DSize(400, 300));
    m_widget->Disconnect();
    m_widget.reset();
  }
}

TEST_F(CPluginEditorWidgetTest, FollowsThePluginOfTheCellButNotAClonesSameInstance)
{
  ASSERT_TRUE(Connect());
  const int opens = m_editor.opens;
  {
    // The clone is destroyed at the end of this block, so what the cell and the widget hold
    // afterwards has to stand without it.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(m_cell->GetValue().Clone());
    m_cell->SetValue(*clone);
  }
  EXPECT_EQ(m_editor.opens, opens) << "the same running plug-in: neither closed nor reopened";
  EXPECT_EQ(m_editor.closes, 0);

  CFakeHostedEditor second;
  // A size unlike the first editor's 400 by 300 makes the reported size tell which editor the
  // widget follows.
  second.size = Core::C2DSize(120, 80);
  auto secondLog = std::make_shared<Korva::Testing::STestPluginLog>();
  m_cell->SetValue(CEditorCellValue(secondLog, &second));
  EXPECT_FALSE(m_editor.isOpen);
  EXPECT_TRUE(m_pluginLog->destroyed) << "the widget let go of the replaced plug-in";
  EXPECT_TRUE(second.isOpen);
  EXPECT_EQ(Reported(), Core::C2DSize(120, 80));

  // The plug-in now has no editor, so the widget must close the second one. This also ends its use
  // of a local that is destroyed before the fixture disconnects the widget.
  m_cell->SetValue(Audio::PluginHost::Testing::CEditorCellValue(secondLog, nullptr));
  EXPECT_FALSE(second.isOpen);
  EXPECT_EQ(Reported(), Core::C2DSize(0, 0)) << "a plug-in without editor nor generic skin has no place";
}

TEST_F(CPluginEditorWidgetTest, TheEditorClosesWithTheSkinsViewAndReopensInTheNewOne)
{
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(m_editor.isOpen);
  // Only the native view goes; the widget stays connected. Creating the view again is therefore
  // enough to reopen the editor, with no second Connect.
  m_skin.view.DestroyNative();
  EXPECT_FALSE(m_editor.isOpen);
  ASSERT_TRUE(m_skin.view.Create(static_cast<GUI::IWindow&>(m_skin.window)));
  EXPECT_TRUE(m_editor.isOpen);
  EXPECT_EQ(m_editor.parent, m_skin.view.GetNativeView());
  m_editor.Resize(300, 200);
  EXPECT_EQ(Reported(), Core::C2DSize(300, 200)) << "the size listener stayed through the new view";
}

TEST_F(CPluginEditorWidgetTest, ARefusingEditorLeavesAnEmptyPlaceAndSaysSo)
{
  m_editor.refuses = true;
  // A refusal is not a failed connection: Connect still succeeds, and the refusal shows in the
  // empty size and in a single logged message.
  ASSERT_TRUE(Connect());
  EXPECT_FALSE(m_editor.isOpen);
  EXPECT_EQ(Reported(), Core::C2DSize(0, 0));
  const auto messages = m_model.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("did not open"), std::string::npos) << messages[0];
}

TEST_F(CPluginEditorWidgetTest, MissingObjectsAreReportedAndLeaveTheFeatureOff)
{
  struct SCase
  {
    const char* propertyId;
    const char* message;
  };
  // This id exists but names a parameter where a plug-in property is wanted, which gives the
  // wrong-type message instead of the unknown-identifier one.
  m_model.AddParam("a.param");
  for (const SCase& c : {SCase{"dsp.nothing", "dsp.nothing: Unknown identifier (object does not exist)."},
                         SCase{"a.param", "a.param: Unknown object identifier (wrong object type)."}})
  {
    m_model.log.Clear();
    // The show parameter "nope" does not exist either, yet one message is expected: the missing
    // plug-in property is reported and the show parameter is not.
    m_widget = MakeWidget(Attributes({{"plugin_property_id", c.propertyId}, {"show_plugin_param_id", "nope"}}));
    EXPECT_FALSE(m_connection.Connect(*m_widget));
    EXPECT_EQ(m_model.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(Reported(), Core::C2DSize(0, 0));
    m_widget->Disconnect();
  }
}

TEST_F(CPluginEditorWidgetTest, OpenCloseAndReopenTwentyTimesKeepNothing)
{
  for (int i = 0; i < 20; ++i)
  {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(m_editor.isOpen);
    m_widget->Disconnect();
    ASSERT_FALSE(m_editor.isOpen);
  }
  EXPECT_EQ(m_editor.opens, 20);
  EXPECT_EQ(m_editor.closes, 20);
  EXPECT_TRUE(m_connection.timers.timers.empty());
  m_widget.reset();
  // The cell holds a reference of its own, so it gets another plug-in first. The destroyed flag
  // then depends on whether one of the twenty widgets left a reference behind.
  m_cell->SetValue(CEditorCellValue(std::make_shared<Korva::Testing::STestPluginLog>(), nullptr));
  EXPECT_TRUE(m_pluginLog->destroyed) << "no reference of the widget kept the plug-in alive";
}

// The generic editor needs a skin path and, besides that, either the request or a plug-in without
// an editor. So row one keeps the plug-in's editor despite the request, as its path is empty, and
// row four gets the generic one without asking.
TEST_F(CPluginEditorWidgetTest, TheGenericEditorStandsInWhenAskedOrWhenThePluginHasNone)
{
  struct SCase
  {
    bool ownEditor;
    const char* useGeneric;
    const char* skinPath;
    bool generic;
  };
  Korva::Testing::CTestFolder folder;
  const std::string skin = folder.Join("Generic.xml");
  // The temporary stream closes at the end of this statement, so the skin is complete on disk
  // before a widget reads it.
  std::ofstream(skin) << "<SKIN/>";
  for (const SCase& c : {SCase{true, "true", "", false}, SCase{true, "true", "Generic.xml", true},
                         SCase{true, "false", "Generic.xml", false}, SCase{false, "false", "Generic.xml", true}})
  {
    m_cell->SetValue(CEditorCellValue(std::make_shared<Korva::Testing::STestPluginLog>(), c.ownEditor ? &m_editor : nullptr));
    // A non-empty path in the table is just a marker and is replaced by the full path in the test
    // folder.
    ASSERT_TRUE(Connect({{"use_generic_editor", c.useGeneric}, {"generic_editor_skin_path", *c.skinPath != '\0' ? skin.c_str() : ""}}));
    EXPECT_EQ(m_editor.isOpen, c.ownEditor && !c.generic);
    // Both parts are needed, since a generic editor object can exist with no plug-in attached, as
    // it may after Disconnect below.
    EXPECT_EQ(m_widget->GetGenericEditor() != nullptr && m_widget->GetGenericEditor()->GetPlugin() != nullptr,
              c.generic);
    if (c.generic)
    {
      EXPECT_EQ(m_widget->GetOpenEditor(), m_widget->GetGenericEditor()->GetEditor());
    }
    m_widget->Disconnect();
    if (m_widget->GetGenericEditor() != nullptr)
    {
      EXPECT_EQ(m_widget->GetGenericEditor()->GetPlugin(), nullptr) << "disconnecting detaches the plug-in";
    }
    m_widget.reset();
  }
}

} // namespace
} // namespace Korva::Audio::PluginHost
