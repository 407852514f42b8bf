// The generic editor of a plug-in with few or many parameters, in a cell's
// editor window under a window manager (openbox on a 1600x1000 Xvfb of the
// test's own): the window fits the screen, with its frame, and every
// parameter's knob can be reached, on the one page or, with more than the
// screen holds, on one of the pages that the arrows beside "Page n of N"
// turn; a click on them turns them. The pictures go under the build folder
// ("TrellionGenericEditor-*.png").
#include "CTestSkinHost.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWindow.h"
#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamButton.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Support/CParamsTestPlugin.h"
#include "Support/CWindowManager.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters {
namespace {
namespace NG = Korva::Platform::NativeGUI;
using Korva::DataModel::GUIWidgets::CGUIImageParamKnob;
using Korva::DataModel::GUIWidgets::CGUIInvisibleParamButton;
using Korva::DataModel::GUIWidgets::CGUIParamTextWidget;
using Korva::GUI::LightWidgets::CTextLightWidget;
using Korva::GUI::ILightWidget;

// Must agree with the "1600x1000x24" the fixture's constructor asks for: the frame is checked
// against these two constants, not against the size the server reports.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

struct SCountCase
{
  // Also goes into the test's name and the picture's file name, so two cases with the same count
  // would collide.
  int parameters;
  // The pages they take on that screen at zoom 1.
  int pages;
};

// Walks depth first and puts a widget before its children, so the list keeps the order of the
// tree. The test relies on that order when it takes front() and back() of a list. The pointers are
// borrowed from the tree and last no longer than it does.
void CollectWidgets(ILightWidget* widget, std::vector<ILightWidget*>& out)
{
  if (widget == nullptr)
    return;
  out.push_back(widget);
  // The iterator is deleted here, at the end of each call; the widgets it yields are not.
  std::unique_ptr<Korva::Containers::I2WaysIterator<ILightWidget>> children(widget->GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
    CollectWidgets(children->GetCurrent(), out);
}

// Keeps the tree order of CollectWidgets. The dynamic_cast also accepts classes derived from T,
// and a null root gives an empty list.
template <class T>
std::vector<T*> WidgetsOf(ILightWidget* root)
{
  std::vector<ILightWidget*> all;
  CollectWidgets(root, all);
  std::vector<T*> found;
  for (ILightWidget* widget : all)
    if (auto* typed = dynamic_cast<T*>(widget))
      found.push_back(typed);
  return found;
}

std::vector<Korva::DataModel::Objects::CParamInfo> Parameters(int count)
{
  std::vector<Korva::DataModel::Objects::CParamInfo> infos;
  for (int i = 0; i < count; ++i)
  {
    const std::string name = "Parameter " + std::to_string(i + 1);
    infos.emplace_back(Korva::DataModel::Objects::kReal, name.c_str(), "", nullptr, nullptr, 0.0, 1.0, 0.5);
  }
  return infos;
}

class TrellionGenericEditorPages : public Korva::Testing::CX11ServerTest,
                                   public ::testing::WithParamInterface<SCountCase>
{
protected:
  // Set in the constructor so that it is in place before CX11ServerTest::SetUp runs.
  TrellionGenericEditorPages() { m_screen = "1600x1000x24"; }
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    // A failed ASSERT in the base's SetUp returns only from that function, so without this check
    // the next line would go on to use m_server after the failure.
    if (HasFatalFailure())
      return;
    m_manager = std::make_unique<Korva::Testing::CWindowManager>(m_server->GetDisplay());
    ASSERT_TRUE(m_manager->IsRunning()) << "openbox did not start";
  }
  void TearDown() override
  {
    // The manager runs on the server's display, so it goes before the base takes that down. After
    // a SetUp that stopped early the pointer is null and the reset does nothing.
    m_manager.reset();
    CX11ServerTest::TearDown();
  }
  // The top-level frame the manager put around a window of ours.
  ::Window FrameOf(::Window window) const
  {
    // Climbs from parent to parent until the parent is the root: for a client inside a frame on
    // the root, the first step moves to the frame and the second stops there. A window directly on
    // the root is returned as it is. The bound of 16 levels keeps the loop finite.
    for (int depth = 0; depth < 16; ++depth)
    {
      ::Window root = 0;
      ::Window parent = 0;
      ::Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(m_user, window, &root, &parent, &children, &count) == 0)
        break;
      // Only the parent is wanted, but XQueryTree also allocates the list of children, which the
      // caller has to free.
      if (children != nullptr)
        XFree(children);
      if (parent == root)
        break;
      window = parent;
    }
    return window;
  }
  void Shoot(const std::string& what)
  {
    XSync(m_user, False);
    const Korva::Testing::CX11WindowPicture picture(m_user, DefaultRootWindow(m_user));
    // A failure here leaves only Shoot; the test that called it goes on.
    ASSERT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/TrellionGenericEditor-" +
                    std::to_string(GetParam().parameters) + "-" + what + ".png");
  }
  static Korva::DataModel::ICaptureParam* SkinParam(CTestSkinHost& host, const char* id)
  {
    // Null when the skin has no object of that id. The static_cast is right only because the
    // interface asked for by id is the same type as the one cast to.
    Korva::Runtime::IDynamicObject* object = host.GetWidget().GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<Korva::DataModel::ICaptureParam*>(object->GetInterface(
                                   Korva::Runtime::TInterfaceTraits<Korva::DataModel::ICaptureParam>::GetInterfaceId()))
                             : nullptr;
  }

  std::unique_ptr<Korva::Testing::CWindowManager> m_manager;
};

TEST_P(TrellionGenericEditorPages, TheEditorFitsTheScreenAndEveryParameterCanBeReached)
{
  const SCountCase& c = GetParam();
  Korva::Testing::CParamsTestPlugin plugin(Parameters(c.parameters));
  auto owned = std::make_unique<CTestSkinHost>();
  // Taken before the move, which leaves owned null. The pointer is good only while the host lives
  // on with the editor that received it.
  CTestSkinHost* host = owned.get();
  host->GetWidget().SetShowMessages(false);
  Korva::Audio::Plugin::CPluginSkinEditor generic(&plugin, 1.0, std::move(owned));
  generic.SetSkinFile((std::string(KORVA_TRELLION_SKINS_DIR) + "/Generic/generic.xml").c_str());
  {
    // The inner block destroys the window before generic, and plugin, declared first, outlives
    // both.
    Korva::Audio::PluginHost::CPluginEditorWindow window;
    window.SetPosition(Korva::Core::C2DPoint(20, 20));
    ASSERT_TRUE(window.SetEditor(generic.GetEditor(), &plugin.GetProductInfo(), nullptr));
    window.Show(true);
    ASSERT_TRUE(window.IsEditorOpen());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(host->alerts.empty()) << host->alerts.front();
    for (const auto& [type, text] : host->GetLastLoadMessages())
      EXPECT_TRUE(type != Korva::Core::IMessageLog::kError && type != Korva::Core::IMessageLog::kWarning) << text;
    const ::Window client = static_cast<::Window>(window.GetNativeWindow()->GetNativeHandle());
    // The frame is there only once the manager has taken the window over, so FrameOf has to wait
    // for this. The callback keeps our own events going meanwhile.
    ASSERT_TRUE(m_manager->WaitUntilPlaced(client, [this] { Pump(1); }));
    Pump();

    // The window, with the manager's frame, on the screen.
    XWindowAttributes frame{};
    // The frame's parent is the root, so its x and y are screen coordinates and can be compared
    // with the screen's size directly.
    ASSERT_NE(XGetWindowAttributes(m_user, FrameOf(client), &frame), 0);
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.width, kScreenWidth) << "the editor is " << frame.width << " wide with its frame";
    EXPECT_LE(frame.y + frame.height, kScreenHeight) << "the editor is " << frame.height << " high with its frame";
    const Korva::Core::C2DSize size = generic.GetEditor()->GetSize();
    Shoot("page1");

    // Each knob shown, inside the editor, on exactly one page.
    const std::vector<CGUIImageParamKnob*> knobs = WidgetsOf<CGUIImageParamKnob>(host->GetWidget().GetLightWidget());
    ASSERT_EQ(knobs.size(), static_cast<size_t>(c.parameters)) << "one knob for each parameter";
    Korva::DataModel::ICaptureParam* page = SkinParam(*host, "page");
    // Without parameters there are no pages and page may be null; the loop over the pages and the
    // clicks below are then both skipped, so it is not dereferenced.
    ASSERT_TRUE(page != nullptr || c.pages == 0) << "no page to show the knobs on";
    const std::vector<CGUIInvisibleParamButton*> arrows =
        WidgetsOf<CGUIInvisibleParamButton>(host->GetWidget().GetLightWidget());
    EXPECT_EQ(arrows.size(), c.pages > 1 ? 2u : 0u) << "the arrows are there when there are pages to turn";
    // Counts the pages each knob was seen on. A knob never seen gets no entry, which is why the
    // map's size is compared with the number of knobs afterwards.
    std::map<const CGUIImageParamKnob*, int> shownOn;
    for (int p = 1; p <= c.pages; ++p)
    {
      page->BeginCapture();
      page->SetValue(p);
      page->EndCapture();
      // Lets the editor act on the new page before the knobs are asked whether they are visible.
      Pump();
      int shown = 0;
      for (const CGUIImageParamKnob* knob : knobs)
      {
        if (!knob->IsVisibleOnScreen())
          continue;
        ++shown;
        ++shownOn[knob];
        const Korva::Core::C2DPoint at = knob->GetPositionInWindow();
        const Korva::Core::C2DSize extent = knob->GetSize();
        EXPECT_TRUE(at.GetX() >= 0 && at.GetY() >= 0 && at.GetX() + extent.width <= size.width &&
                    at.GetY() + extent.height <= size.height)
            << "a knob of page " << p << " lies outside the editor";
      }
      EXPECT_GT(shown, 0) << "page " << p << " shows no knob";
    }
    EXPECT_EQ(shownOn.size(), knobs.size()) << "knobs no page shows";
    for (const auto& [knob, pages] : shownOn)
      EXPECT_EQ(pages, 1) << "a knob shown on " << pages << " pages";

    // The plug-in's name stands over the first column, however long the
    // lines are, not afloat in the middle of the first line.
    const std::vector<CTextLightWidget*> texts = WidgetsOf<CTextLightWidget>(host->GetWidget().GetLightWidget());
    ASSERT_FALSE(texts.empty()) << "no plug-in name";
    const std::vector<CGUIParamTextWidget*> names = WidgetsOf<CGUIParamTextWidget>(host->GetWidget().GetLightWidget());
    const int nameX = texts.front()->GetPositionInWindow().GetX();
    // Without parameters there is no parameter name to line up with, so a fixed x of 12 is
    // expected instead.
    EXPECT_EQ(nameX, names.empty() ? 12 : names.front()->GetPositionInWindow().GetX())
        << "the plug-in's name is not at the left of the first line";

    // The arrows turn the pages, by the mouse; each wraps around.
    if (c.pages > 1)
    {
      // The loop above ended on the last page, 6 for 1000 parameters, so the clicks need a fresh
      // start from page 1.
      page->BeginCapture();
      page->SetValue(1);
      page->EndCapture();
      Pump();
      int x = 0;
      int y = 0;
      ::Window child = 0;
      // Clicks are given in screen coordinates, widget positions in the window's; this finds the
      // client's origin on the root, inside the frame. It is read once, so the window must not
      // move between the clicks.
      XTranslateCoordinates(m_user, client, DefaultRootWindow(m_user), 0, 0, &x, &y, &child);
      // Each click waited for, and apart from the next by more than a
      // double click's time.
      const auto clickOn = [&](const CGUIInvisibleParamButton& arrow) {
        const Korva::Core::C2DPoint at = arrow.GetPositionInWindow();
        // Read before the click, so that the wait ends on a change of page, whichever way the
        // arrow turns.
        const double before = page->GetValue();
        Click(x + at.GetX() + arrow.GetSize().width / 2, y + at.GetY() + arrow.GetSize().height / 2);
        PumpUntil([&] { return page->GetValue() != before; });
        usleep(600000);
        Pump();
      };
      // The previous page's arrow comes first, the next page's last.
      clickOn(*arrows.back());
      EXPECT_EQ(page->GetValue(), 2) << "the next page's arrow";
      Shoot("page2");
      // The first click goes from page 2 back to 1, the second wraps to the last page: 2, 1, 6 for
      // 1000 parameters and 2, 1, 2 for 300.
      clickOn(*arrows.front());
      clickOn(*arrows.front());
      EXPECT_EQ(page->GetValue(), c.pages) << "the previous page's arrow, from the first page";
    }
    // The editor is closed while its window still exists, and both while the plug-in does.
    generic.GetEditor()->Close();
    window.Close();
    Pump();
  }
}

// The counts cover no page, one page with one or many knobs, and several pages: 1000 knobs on 6
// pages put at least 167 on the fullest. The generator names the cases "0Parameters" to
// "1000Parameters"; gtest needs these names unique.
INSTANTIATE_TEST_SUITE_P(Counts, TrellionGenericEditorPages,
                         ::testing::Values(SCountCase{0, 0}, SCountCase{1, 1}, SCountCase{40, 1}, SCountCase{300, 2},
                                           SCountCase{1000, 6}),
                         [](const auto& info) { return std::to_string(info.param.parameters) + "Parameters"; });

} // namespace
} // namespace PluginsFilters
