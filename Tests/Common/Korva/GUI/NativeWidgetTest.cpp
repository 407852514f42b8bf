// The native widget over the off-screen back end: dispatch of the view's
// input to the widget's targets, and the coalesced refresh.
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using CLog = std::vector<std::string>;

// A widget of its own view whose targets log what the dispatch calls.
class CLoggingWidget : public CWidget
{
public:
  // Both targets keep the log by reference, so the log must outlive the widget. The size is set
  // before any view exists and is large enough to hold the point (10, 10) that the presses use.
  explicit CLoggingWidget(CLog& log) : m_mouse(log), m_keys(log) { SetSize(C2DSize(100, 80)); }
  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }
  // The cast is unchecked: call this only while the widget has a view, and only with the
  // off-screen back end creating the views.
  NG::COffscreenView& View() { return *static_cast<NG::COffscreenView*>(GetNativeView()); }

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }

private:
  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CLog& log) : m_log(log) {}
    void OnLeftButtonDown(const IMouseEvent&) override { m_log.push_back("down"); }
    void OnLeftButtonUp(const IMouseEvent&) override { m_log.push_back("up"); }
    void OnLeftClick(const IMouseEvent&) override { m_log.push_back("click"); }
    void OnLeftDoubleClick(const IMouseEvent&) override { m_log.push_back("double"); }

  private:
    CLog& m_log;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CLog& log) : m_log(log) {}
    // Accepts every key, so that nothing the dispatch produces is filtered out before it reaches
    // the log.
    bool HandlesKey(const IKeyEvent&) override { return true; }
    void OnKeyDown(const IKeyEvent& event) override
    {
      // Code and character share one entry: key 5 without a character logs "down5/-1", Enter with
      // its carriage return "down1/13".
      m_log.push_back("down" + std::to_string(event.GetKeyCode()) + "/" + std::to_string(event.GetCharacter()));
    }
    void OnKeyUp(const IKeyEvent& event) override { m_log.push_back("up" + std::to_string(event.GetKeyCode())); }

  private:
    CLog& m_log;
  };
  CMouse m_mouse;
  CKeys m_keys;
};

class NativeWidget : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_parent.Create(nullptr));
    m_parent.SetSize(C2DSize(300, 200));
    // The parent needs its view first, because the widget's view is made inside it. CreateIn is
    // tried only when Create returns false.
    ASSERT_TRUE(m_widget.Create(static_cast<IWidget&>(m_parent)) || m_widget.CreateIn(m_parent));
  }
  // Sends one press and its release, both with the same click count. A double click is therefore
  // Press(1) followed by Press(2), not Press(2) alone.
  void Press(int clicks)
  {
    NG::SMouseEvent down = Testing::MouseAt(NG::EMouseEventKind::kButtonDown, 10, 10, NG::ButtonBit(0));
    down.clickCount = clicks;
    NG::SMouseEvent up = Testing::MouseAt(NG::EMouseEventKind::kButtonUp, 10, 10);
    up.clickCount = clicks;
    m_widget.View().DispatchMouse(down);
    m_widget.View().DispatchMouse(up);
  }

  // The order of the members matters: the log is built before the widget that refers to it, and on
  // the way out the widget goes first, then its parent, then the log.
  CLog m_log;
  Testing::CTestWidget m_parent;
  CLoggingWidget m_widget{m_log};
};

TEST_F(NativeWidget, OddClickCountsPressAndEvenOnesDoubleClick)
{
  ASSERT_NE(m_widget.GetNativeView(), nullptr);
  Press(1);
  Press(2);
  Press(3);
  // Press(1) gives down, up, click. Press(2) gives double in place of down, then up with no click
  // after it. Press(3) is again down, up, click.
  EXPECT_EQ(m_log, (CLog{"down", "up", "click", "double", "up", "down", "up", "click"}));
}

TEST_F(NativeWidget, ModifierKeysBecomeKeyEventsInTheirOrderAndEnterTypesALineFeed)
{
  NG::SKeyEvent keys;
  keys.kind = NG::EKeyEventKind::kModifiersChanged;
  keys.modifiers = NG::ModifierBit(1);
  m_widget.View().DispatchKey(keys);
  // The event carries the whole set of held modifiers, not the change. Going from bit 1 to bits 1
  // and 2 therefore logs only the newly held key, 7.
  keys.modifiers = NG::ModifierBit(1) | NG::ModifierBit(2);
  m_widget.View().DispatchKey(keys);
  // Both released in one event: Shift before Cmd (Alt, Shift, Ctrl, Cmd).
  keys.modifiers = 0;
  m_widget.View().DispatchKey(keys);
  // One native key gives two entries here: Enter itself with character 13, then a key-down of code
  // 0 with character 10, the line feed.
  m_widget.View().DispatchKey(Testing::KeyDown(Keys::kKeyEnter, "\r"));
  EXPECT_EQ(m_log, (CLog{"down5/-1", "down7/-1", "up5", "up7", "down1/13", "down0/10"}));
}

// However many invalidations come before the loop's next turn, the view
// displays once; the next invalidation after that schedules a new display.
TEST_F(NativeWidget, InvalidationsBeforeTheNextTurnOfTheLoopCoalesceIntoOneDisplay)
{
  m_widget.SetUseRefreshTimer(true);
  // Runs whatever is already queued, so that the display count taken next is settled and the
  // single task counted later comes from the loop of invalidations.
  NG::CRunLoop::GetMain().DispatchPending();
  const int before = m_widget.View().GetDisplayCount();
  for (int i = 0; i < 10; ++i)
    m_widget.InvalidateRect(Korva::Core::C2DRectangle(i, i, 5, 5));
  EXPECT_TRUE(m_widget.IsRefreshScheduled());
  EXPECT_EQ(NG::CRunLoop::GetMain().GetQueuedTaskCount(), 1);
  NG::CRunLoop::GetMain().DispatchPending();
  EXPECT_EQ(m_widget.View().GetDisplayCount(), before + 1);
  EXPECT_FALSE(m_widget.IsRefreshScheduled());
  m_widget.Invalidate();
  EXPECT_TRUE(m_widget.IsRefreshScheduled());
  // A view that goes drops its pending refresh.
  m_widget.DestroyNativeView();
  EXPECT_FALSE(m_widget.IsRefreshScheduled());
  // Destroying the view clears the scheduled flag but leaves the task in the queue. The dispatch
  // below runs it with the view already gone, and keeps it from staying behind on the main loop,
  // which is shared.
  EXPECT_EQ(NG::CRunLoop::GetMain().GetQueuedTaskCount(), 1);
  NG::CRunLoop::GetMain().DispatchPending();
}

TEST_F(NativeWidget, AResizeByTheProgramTellsTheSizeListeners)
{
  Testing::CCount sizes(m_widget.GetSizeChangedEvent());
  m_widget.SetSize(C2DSize(120, 90));
  EXPECT_EQ(sizes.Take(), 1);
  EXPECT_EQ(m_widget.View().GetFrame().Size(), (NG::SSize{120, 90}));
  // Setting the size the widget already has must raise no event; Take has reset the count, so 0
  // means nothing new since the first resize.
  m_widget.SetSize(C2DSize(120, 90));
  EXPECT_EQ(sizes.Take(), 0);
}
} // namespace

#include "Korva/GUI/System/RunTimeClasses.h"

namespace {
// Records its name when disposed, which makes the order of disposal visible. The vector is held by
// reference and must outlive the class.
class CClass : public Korva::GUI::IRunTimeClass
{
public:
  CClass(std::string name, std::vector<std::string>& disposed) : m_name(std::move(name)), m_disposed(disposed) {}
  const char* GetName() const override { return m_name.c_str(); }
  void Dispose() override { m_disposed.push_back(m_name); }

private:
  std::string m_name;
  std::vector<std::string>& m_disposed;
};

TEST(RunTimeClasses, ClassesRegisterOnceByTheModulesNameAndGoLastFirst)
{
  using namespace Korva::GUI;
  std::unique_ptr<char[]> name(MakeUniqueRunTimeClassName("CWindow"));
  const std::string unique = name.get();
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix and leaves the rest of the name open.
  EXPECT_EQ(unique.rfind("CWindow_0x", 0), 0u) << unique;
  EXPECT_EQ(MakeUniqueRunTimeClassName(nullptr), nullptr);
  std::vector<std::string> disposed;
  // The twin has the same name as the first, which makes it the duplicate; the last one has an
  // empty name.
  CClass first(unique, disposed), twin(unique, disposed), second("CWidget_x", disposed), nameless("", disposed);
  CRunTimeClassRegistry& registry = CRunTimeClassRegistry::Instance();
  EXPECT_FALSE(RegisterRunTimeClass(nullptr));
  EXPECT_TRUE(RegisterRunTimeClass(&first));
  EXPECT_TRUE(RegisterRunTimeClass(&twin));
  EXPECT_TRUE(RegisterRunTimeClass(&second));
  EXPECT_TRUE(RegisterRunTimeClass(&nameless));
  // Registering the twin succeeded but did not replace the first entry: the lookup still returns
  // the first object.
  EXPECT_EQ(FindRunTimeClass(unique.c_str()), &first);
  EXPECT_EQ(registry.GetCount(), 2);
  registry.DisposeAll();
  // The twin adds no second entry under the shared name. The nameless class is disposed although
  // the count above was 2, and it goes first because it was registered last.
  EXPECT_EQ(disposed, (std::vector<std::string>{"", "CWidget_x", unique}));
}

TEST(RunTimeClasses, TextsArePrecomposedAndVersionsLadderedIntoLevels)
{
  using namespace Korva::GUI;
  // Starts as a non-null dummy, so that the null check below proves the function wrote to it. It
  // must never be dereferenced or deleted.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_TRUE(PrecomposeUTF8(nullptr, out));
  EXPECT_EQ(out, nullptr);
  // An "e" followed by the combining acute accent (U+0301) becomes the single character U+00E9.
  // The result is an array the caller frees with delete[].
  EXPECT_TRUE(PrecomposeUTF8("e\xCC\x81", out));
  EXPECT_STREQ(out, "\xC3\xA9");
  delete[] out;
  // The byte FF never occurs in UTF-8. The call fails but still hands out an empty string, which
  // has to be freed like a good one.
  EXPECT_FALSE(PrecomposeUTF8("\xFF", out));
  EXPECT_STREQ(out, "");
  delete[] out;
  EXPECT_EQ(VersionLevelOf(823.9), 0);
  // The lower bound of a level belongs to it: 1388.99 is still level 7 and 1389 is level 8, just
  // as 2021.99 gives 12 and 2022 gives 13.
  EXPECT_EQ(VersionLevelOf(1343), 7);
  EXPECT_EQ(VersionLevelOf(1388.99), 7);
  EXPECT_EQ(VersionLevelOf(1389), 8);
  EXPECT_EQ(VersionLevelOf(2021.99), 12);
  EXPECT_EQ(VersionLevelOf(2022), 13);
  EXPECT_EQ(GetAppKitVersionLevel(), 13);
}
} // namespace

namespace {
using Korva::GUI::Testing::CTestLight;

// Every subview is drawn, each in its rectangle and in z-order (not every
// second one).
TEST(WidgetRecursiveDrawer, DrawsTheLightWidgetsOfEveryVisibleSubview)
{
  using namespace Korva::GUI;
  using Korva::Core::CColor;
  Testing::CTestWidget host;
  ASSERT_TRUE(host.Create(nullptr));
  host.SetSize(C2DSize(200, 50));
  CLightWidgetAdapter parent(new CTestLight(C2DPoint(0, 0), C2DSize(200, 50), CColor(0, 0, 0)), true);
  ASSERT_TRUE(parent.CreateIn(host));
  std::vector<std::unique_ptr<CLightWidgetAdapter>> children;
  for (int i = 0; i < 4; ++i)
  {
    // The red values 50, 100, 150 and 200 tell the children apart. At 40 pixels wide and 50 apart
    // they cover x from 5 to 44, 55 to 94, 105 to 144 and 155 to 194, without overlap.
    children.push_back(std::make_unique<CLightWidgetAdapter>(
        new CTestLight(C2DPoint(0, 0), C2DSize(40, 40), CColor(static_cast<uint8_t>(50 + 50 * i), 0, 0)), true));
    children.back()->SetPosition(C2DPoint(5 + 50 * i, 5));
    ASSERT_TRUE(children.back()->CreateIn(parent));
  }
  children[2]->Show(false);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 50);
  cairo_t* context = cairo_create(image);
  {
    // The inner block ends the surface's life before the context it draws on is destroyed.
    Korva::Graphics::CairoDrawSurface surface(context);
    parent.GetRecursiveDrawer().Draw(surface);
  }
  cairo_destroy(context);
  // Cairo requires a flush before the pixels are read directly; without it, drawing may still be
  // pending.
  cairo_surface_flush(image);
  const auto red = [&](int x, int y) {
    // The stride is in bytes, so the row offset is added to the byte pointer before the cast. An
    // ARGB32 pixel is a 32-bit number with red in bits 16 to 23.
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                        y * cairo_image_surface_get_stride(image));
    return static_cast<int>((row[x] >> 16) & 0xFF);
  };
  EXPECT_EQ(red(25, 25), 50);
  EXPECT_EQ(red(75, 25), 100);
  // The middle of the hidden third child shows the parent's black instead of 150, while the
  // fourth, after it, is still drawn.
  EXPECT_EQ(red(125, 25), 0);
  EXPECT_EQ(red(175, 25), 200);
  EXPECT_EQ(red(2, 2), 0);
  cairo_surface_destroy(image);
  children.clear();
}
} // namespace
