// Custom widget elements: a component made by a registered factory, sized
// from its attributes or its renderer's preference, connected to the built
// model at the link stage with "korvaUI.current_widget" offered only during
// its Connect, and the objects it asks for in the pre-pass made by the model.
#include "Korva/AppEngine/CustomActions/IAppGuiNotifier.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetParser.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetWrapper.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/Runtime/IDynamicObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {

// What every test component saw.
struct CRecord
{
  // One entry for each Connect call, in call order: "pre-pass" or "link". Loading a single element
  // leaves exactly those two.
  std::vector<std::string> connects;
  // Kept as a bare address for comparison only; it stays null when the current widget was not
  // offered.
  const void* currentWidget = nullptr;
  bool currentWidgetAfter = false;
  // Written again at every link, so with several widgets it tells of the last one linked.
  bool levelFound = false;
  // Taken during the link and used after it, to announce a new preferred size while the skin is
  // still loaded.
  IAppGuiNotifier* notifier = nullptr;
  int widgetsMade = 0;
  int disconnects = 0;
};

// Component and renderer in one: GetRenderer returns the object itself, so the width and height
// given to the constructor are the renderer's preference, and -1 for a side means that it has
// none. What the tests check goes into the shared record, which is held by reference and must
// therefore outlive the widget.
class CTestWidget : public ICustomWidget, public ICustomNative2DRenderer
{
public:
  CTestWidget(CRecord& record, int width, int height) : m_record(record), m_width(width), m_height(height) {}
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  bool Connect(IAppGuiConnect& connection) override
  {
    // The log tells the passes apart: the tests count on the pre-pass widget having none when
    // Connect is called, and on the kept widget having been given one before its link.
    const bool linking = m_log != nullptr;
    m_record.connects.push_back(linking ? "link" : "pre-pass");
    // Asked for before the early return, since the request made in the pre-pass is what has the
    // model create the object. Moved below that return, the link stage would look for something
    // nobody had requested.
    Runtime::IDynamicObject* level = connection.GetObject("level");
    if (!linking)
      return true;
    m_record.levelFound = level != nullptr;
    if (Runtime::IDynamicObject* current = connection.GetObject(CCustomWidgetParser::kCurrentWidgetId))
      m_record.currentWidget = current->GetInterface("{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}");
    m_record.notifier = connection.GetNotifier();
    m_connection = &connection;
    return true;
  }
  void Disconnect() override { ++m_record.disconnects; }
  ICustomNative2DRenderer* GetRenderer() override { return this; }
  ICustomKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
  ICustomMouseHandler* GetMouseHandler() override { return nullptr; }
  int GetWidth() const override { return m_width; }
  int GetHeight() const override { return m_height; }
  void SetWidth(int width) override { m_setWidth = width; }
  void SetHeight(int height) override { m_setHeight = height; }
  void Draw(cairo_t* context, double, double) override
  {
    cairo_set_source_rgb(context, 1, 0, 0);
    cairo_paint(context);
  }
  bool IsTransparent() const override { return false; }
  bool IsOpaqueAt(int, int) const override { return true; }
  // The preferred size changes, as a component resized by its content.
  void Prefer(int width, int height)
  {
    m_width = width;
    m_height = height;
  }

private:
  CRecord& m_record;
  int m_width;
  int m_height;
  int m_setWidth = -2;
  int m_setHeight = -2;
  Core::IMessageLog* m_log = nullptr;
  IAppGuiConnect* m_connection = nullptr;
};

// Makes widgets up to a chosen call. Calls count from 1, and the count rises before the
// comparison: with failFromCall 1 the pre-pass widget is already refused, with 2 that one is made
// and the next refused. The default of 1000 lies beyond what these tests reach.
class CTestFactory : public ICustomWidgetFactory
{
public:
  CTestFactory(CRecord& record, int width, int height, int failFromCall = 1000)
      : m_record(record), m_width(width), m_height(height), m_failFromCall(failFromCall)
  {}
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes&) const override
  {
    if (++m_calls >= m_failFromCall)
      return nullptr;
    ++m_record.widgetsMade;
    last = new CTestWidget(m_record, m_width, m_height);
    return last;
  }
  // After a load this is the kept widget, not that of the pre-pass, because each call overwrites
  // it. The caller receives the same pointer, so it can be used only as long as the caller keeps
  // the widget.
  mutable CTestWidget* last = nullptr;

private:
  CRecord& m_record;
  int m_width;
  int m_height;
  int m_failFromCall;
  mutable int m_calls = 0;
  Core::IMessageLog* m_log = nullptr;
};

std::string SkinWith(const std::string& element)
{
  return "<SKIN width='400' height='300'><MODEL><PARAM id='level'/></MODEL><ROW>" + element + "</ROW></SKIN>";
}

// The wrapper of the first custom widget: the skin root's first child.
CCustomWidgetWrapper* Wrapper(CGUISkinWidget& skin)
{
  // Each iterator is owned here and started before it is asked anything. An empty level gives
  // null, and so does a first child of another type, through the dynamic_cast; callers assert on
  // the result before using it.
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> roots(skin.GetRootWidget().GetChildren());
  roots->Start();
  if (roots->IsDone())
    return nullptr;
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(roots->GetCurrent()->GetChildren());
  children->Start();
  return children->IsDone() ? nullptr : dynamic_cast<CCustomWidgetWrapper*>(children->GetCurrent());
}

TEST(CustomWidgets, SizedFromTheElementOrTheRendererAndConnectedAtTheLinkStage)
{
  struct CCase
  {
    const char* element;
    int preferredWidth;
    int preferredHeight;
    Core::C2DSize size;
  };
  // The sides are settled one by one: with width='100' and a preference of 300 by 200 the result
  // is 100 by 200. The row with -1 for both sides serves the connection checks; its size is not
  // compared.
  for (const CCase& test : {CCase{"<PANEL/>", 300, 200, {300, 200}}, CCase{"<PANEL width='100'/>", 300, 200, {100, 200}},
                            CCase{"<PANEL width='100' height='50'/>", 300, 200, {100, 50}},
                            CCase{"<PANEL/>", -1, -1, {0, 0}}})
  {
    CRecord record;
    CGUISkinWidget skin;
    skin.GetLoader().GetHandler().AddCustomWidgetFactory("PANEL", new CTestFactory(record, test.preferredWidth,
                                                                                   test.preferredHeight),
                                                         true);
    ASSERT_TRUE(skin.LoadSkinText(SkinWith(test.element).c_str(), nullptr, 1.0)) << test.element;
    CCustomWidgetWrapper* wrapper = Wrapper(skin);
    ASSERT_NE(wrapper, nullptr);
    if (test.preferredWidth != -1)
    {
      EXPECT_EQ(wrapper->GetSize(), test.size) << test.element;
    }
    EXPECT_EQ(record.widgetsMade, 2) << "one for the pre-pass, one kept";
    EXPECT_EQ(record.connects, (std::vector<std::string>{"pre-pass", "link"}));
    EXPECT_TRUE(record.levelFound) << "asked for in the pre-pass, the model made it";
    // The record holds an untyped address, so the host is cast to the same interface first;
    // another base of the same object could have a different address.
    EXPECT_EQ(record.currentWidget, static_cast<GUI::IWidget*>(&skin)) << "its own host, during Connect";
    EXPECT_EQ(skin.GetModel().GetObjects().GetObject(CCustomWidgetParser::kCurrentWidgetId), nullptr)
        << "gone once Connect returned";
    EXPECT_EQ(record.notifier, static_cast<IAppGuiNotifier*>(wrapper));
    // Counted from here, because the pre-pass widget may already have been disconnected during the
    // load.
    const int disconnectsBefore = record.disconnects;
    skin.UnloadSkin();
    EXPECT_EQ(record.disconnects, disconnectsBefore + 1) << "disconnected with the model";
  }
}

TEST(CustomWidgets, UpdateSizeTakesThePreferenceAndKeepsASideWithoutOne)
{
  CRecord record;
  CGUISkinWidget skin;
  auto* factory = new CTestFactory(record, 120, 40);
  skin.GetLoader().GetHandler().AddCustomWidgetFactory("PANEL", factory, true);
  ASSERT_TRUE(skin.LoadSkinText(SkinWith("<PANEL/>").c_str(), nullptr, 1.0));
  CCustomWidgetWrapper* wrapper = Wrapper(skin);
  ASSERT_NE(wrapper, nullptr);
  // The width has no preference now, so the 120 of the load stays and only the height changes,
  // from 40 to 90.
  factory->last->Prefer(-1, 90);
  record.notifier->UpdateSize();
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(120, 90));
  // The side that is kept is the current one, not that of the load: the height remains 90 and does
  // not go back to 40.
  factory->last->Prefer(60, -1);
  record.notifier->UpdateSize();
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(60, 90));
}

TEST(CustomWidgets, AFactoryThatMakesNoWidgetFailsTheLoadWithAnError)
{
  struct CCase
  {
    const char* name;
    int failFromCall;
  };
  for (const CCase& test : {CCase{"pre-pass", 1}, CCase{"second pass", 2}})
  {
    CRecord record;
    CGUISkinWidget skin;
    skin.SetShowMessages(false);
    skin.GetLoader().GetHandler().AddCustomWidgetFactory("PANEL", new CTestFactory(record, 10, 10, test.failFromCall),
                                                         true);
    EXPECT_FALSE(skin.LoadSkinText(SkinWith("<PANEL/>").c_str(), nullptr, 1.0)) << test.name;
    bool reported = false;
    for (const auto& [type, text] : skin.GetLastLoadMessages())
      reported = reported || (type == 0 && text == "PANEL: the custom widget could not be created");
    EXPECT_TRUE(reported) << test.name;
    EXPECT_FALSE(skin.IsLoaded());
  }
  // A wrapper that holds no widget draws nothing and is never opaque, and
  // its connection fails without touching the model's dictionary.
  CCustomWidgetWrapper empty(nullptr);
  EXPECT_TRUE(empty.GetGraphics()->IsTransparent());
  EXPECT_FALSE(empty.GetGraphics()->IsOpaqueAt(Core::C2DPoint(0, 0)));
  // Neither call gives a result to check; the test is that a wrapper without a widget gets through
  // both.
  empty.UpdateSize();
  empty.Disconnect();
  CGUISkinWidget host;
  GUI::ILightWidget& root = host.GetRootWidget();
  root.InsertChild(&empty, false, nullptr);
  CCustomWidgetConnect connect(host.GetLoader().GetHandler().GetModelFactory(), empty);
  EXPECT_FALSE(connect.Execute());
  EXPECT_EQ(host.GetModel().GetObjects().GetObject(CCustomWidgetParser::kCurrentWidgetId), nullptr);
  // The wrapper is a local object, so it is taken out of the tree before the host is destroyed.
  root.RemoveChild(&empty);
}

// Text made fit to stand in a quoted attribute.
std::string Escaped(const std::string& text)
{
  std::string out;
  // Each character of the input is looked at once, so the "&" of an entity just written is not
  // escaped again. Double quotes pass unchanged: the result fits only attributes in single quotes.
  for (const char c : text)
    out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '\'' ? "&apos;" : std::string(1, c);
  return out;
}

TEST(CustomWidgets, SubSkinsAtAnyDepthKnowTheElementsOfTheirSkinsLoader)
{
  // Two factories under one name: the one added last makes the widgets.
  CRecord unused;
  CRecord record;
  CGUISkinWidget skin;
  skin.SetShowMessages(false);
  skin.GetLoader().AddCustomWidgetFactory("PANEL", new CTestFactory(unused, 5, 5), true);
  skin.GetLoader().AddCustomWidgetFactory("PANEL", new CTestFactory(record, 30, 20), true);
  const std::string inner = "<SKIN><MODEL><PARAM id='level'/></MODEL><PANEL/></SKIN>";
  // The inner skin is escaped here and once more with the middle one below, so its "<" stands as
  // "&amp;lt;" in the outermost text. Each level of parsing takes one layer off.
  const std::string middle = "<SKIN><MODEL><PARAM id='level'/></MODEL><ROW><PANEL/><TESSL_WIDGET innerTESSL='" +
                             Escaped(inner) + "'/></ROW></SKIN>";
  ASSERT_TRUE(skin.LoadSkinText(("<SKIN><TESSL_WIDGET id='s' innerTESSL='" + Escaped(middle) + "'/></SKIN>").c_str(),
                                nullptr, 1.0));
  // Only links are counted, as the test leaves open how many pre-pass connections the nested loads
  // make.
  const auto links = std::count(record.connects.begin(), record.connects.end(), "link");
  EXPECT_EQ(links, 2) << "one widget in the sub-skin, one in the sub-skin's own sub-skin";
  EXPECT_TRUE(record.levelFound);
  EXPECT_EQ(unused.widgetsMade, 0);
  skin.UnloadSkin();
  // Every Connect, those of the pre-pass included, is matched by one Disconnect once the skin is
  // unloaded.
  EXPECT_EQ(record.disconnects, static_cast<int>(record.connects.size()));
}
} // namespace
} // namespace Korva::AppEngine
