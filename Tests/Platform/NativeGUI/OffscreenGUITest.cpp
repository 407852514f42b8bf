// The off-screen back end's own behaviour, which every GUI test leans on:
// the view tree and its order, destruction with the clients told, the
// clipped invalidations, drawing into image surfaces, windows with their
// key, modal and owner state, and the GUI thread's claim.
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Korva::Platform::NativeGUI {
namespace {

// Fills its view with one colour and logs what it is told.
class CClient : public INativeViewClient
{
public:
  // The log is shared by reference, so that the order of calls across several views can be
  // checked; it must outlive the client.
  CClient(std::string name, std::vector<std::string>& log, double red) : m_name(std::move(name)), m_log(log), m_red(red) {}
  void OnNativeMouse(INativeView&, const SMouseEvent&) override { m_log.push_back(m_name + ":mouse"); }
  void OnNativeKey(INativeView&, const SKeyEvent& event) override { m_log.push_back(m_name + ":key " + event.characters); }
  void OnNativeFocusChanged(INativeView&, bool focused) override { m_log.push_back(m_name + (focused ? ":focus" : ":blur")); }
  void OnNativeFrameChanged(INativeView&) override { m_log.push_back(m_name + ":frame"); }
  void OnNativeDraw(INativeView&, cairo_t* context, const SRect& dirty) override
  {
    // Fills only the dirty part. The red level tells the views apart in a picture: 0.2 gives 0x33,
    // 0.6 gives 0x99 and 1.0 gives 0xFF.
    cairo_rectangle(context, dirty.x, dirty.y, dirty.width, dirty.height);
    cairo_set_source_rgb(context, m_red, 0, 0);
    cairo_fill(context);
  }
  void OnNativeWindowChanged(INativeView&) override { m_log.push_back(m_name + ":window"); }
  void OnNativeViewDestroyed(INativeView&) override { m_log.push_back(m_name + ":destroyed"); }

private:
  std::string m_name;
  std::vector<std::string>& m_log;
  double m_red;
};

// Reads one pixel of a 32-bit image surface. The flush comes first so that pending drawing has
// reached the memory. The stride counts bytes, so the row is found before the cast to pixels. Red
// lies in bits 16 to 23, hence the mask 0xFF0000 in the tests.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST(OffscreenView, SubviewsKeepTheirOrderAndGoWithTheirParent)
{
  std::vector<std::string> log;
  CClient parentClient("parent", log, 0.2), aClient("a", log, 0.6), bClient("b", log, 1.0);
  auto* parent = static_cast<COffscreenView*>(GetNativeGUI().CreateView());
  INativeView* a = GetNativeGUI().CreateView();
  INativeView* b = GetNativeGUI().CreateView();
  parent->SetClient(&parentClient);
  a->SetClient(&aClient);
  b->SetClient(&bClient);
  parent->SetFrame({0, 0, 40, 20});
  a->SetFrame({0, 0, 20, 20});
  b->SetFrame({10, 0, 20, 20});
  parent->AddSubview(*a, EViewOrder::kAbove, nullptr);
  // Placed below a, b comes before it in the list: index 0 is the rearmost view.
  parent->AddSubview(*b, EViewOrder::kBelow, a);
  EXPECT_EQ(parent->GetSubview(0), b);
  EXPECT_EQ(parent->GetSubview(1), a);
  // Drawn back to front: a covers b where they meet; scale 2 doubles the pixels.
  cairo_surface_t* picture = parent->Render(2.0);
  EXPECT_EQ(cairo_image_surface_get_width(picture), 80);
  // Pixel 30 at scale 2 is x = 15, where a (0 to 20) and b (10 to 30) overlap. Pixel 50 is x = 25,
  // in b alone, and pixel 70 is x = 35, past both.
  EXPECT_EQ(PixelAt(picture, 30, 10) & 0xFF0000, 0x990000u) << "a on top";
  EXPECT_EQ(PixelAt(picture, 50, 10) & 0xFF0000, 0xFF0000u) << "b beyond a";
  EXPECT_EQ(PixelAt(picture, 70, 10) & 0xFF0000, 0x330000u) << "the parent under nothing";
  cairo_surface_destroy(picture);
  b->SetHidden(true);
  picture = parent->Render(1.0);
  EXPECT_EQ(PixelAt(picture, 25, 10) & 0xFF0000, 0x330000u) << "hidden views draw nothing";
  cairo_surface_destroy(picture);
  // Invalidations are clipped to the view.
  a->Invalidate({15, -5, 10, 10});
  // From x = 15 only 5 of the 10 columns lie inside the 20 wide view, and from y = -5 only the
  // lower 5 rows.
  EXPECT_EQ(static_cast<COffscreenView*>(a)->TakeInvalidations(), (std::vector<SRect>{{15, 0, 5, 5}}));
  a->Invalidate({30, 30, 5, 5});
  // Empty for two reasons: the take above removed the first rectangle, and one wholly outside adds
  // nothing.
  EXPECT_TRUE(static_cast<COffscreenView*>(a)->GetInvalidations().empty());
  // Drops what the set-up logged.
  log.clear();
  parent->Destroy();
  // The parent's client hears first, then the subviews from back to front. Destroying the parent
  // takes a and b with it, so neither is destroyed here.
  EXPECT_EQ(log, (std::vector<std::string>{"parent:destroyed", "b:destroyed", "a:destroyed"}));
}

TEST(OffscreenWindow, KeyModalOwnerAndClosing)
{
  std::vector<std::string> log;
  COffscreenGUI& gui = COffscreenGUI::GetInstance();
  INativeWindow* first = gui.CreateWindow({100, 100, 200, 100}, kWindowTitleBar);
  INativeWindow* second = gui.CreateWindow({0, 0, 50, 50}, 0);
  // The rectangle given to CreateWindow is the content; the title bar is added above it.
  EXPECT_EQ(first->GetFrame(), (SRect{100, 100 - COffscreenWindow::kTitleBarHeight, 200,
                                      100 + COffscreenWindow::kTitleBarHeight}));
  EXPECT_EQ(first->GetContentRect(), (SRect{100, 100, 200, 100}));
  first->SetContentSize({300, 150});
  EXPECT_EQ(first->GetContentRect(), (SRect{100, 100, 300, 150})) << "the top edge stays";
  EXPECT_EQ(first->GetContentView().GetFrame(), (SRect{0, 0, 300, 150}));
  first->Show(true);
  first->MakeKey();
  EXPECT_EQ(gui.GetKeyWindow(), first);
  second->MakeKey();
  EXPECT_FALSE(first->IsKey());
  second->SetOwner(first);
  CClient client("v", log, 0);
  INativeView* view = gui.CreateView();
  view->SetClient(&client);
  second->GetContentView().AddSubview(*view, EViewOrder::kAbove, nullptr);
  second->SetFocusedView(view);
  EXPECT_EQ(second->GetFocusedView(), view);
  EXPECT_TRUE(view->IsHiddenOrHasHiddenAncestor()) << "the window is not shown";
  first->Close();
  // Closing the owner leaves the owned window open and clears its pointer to the owner.
  EXPECT_EQ(second->GetOwner(), nullptr);
  second->Close();
  EXPECT_EQ(gui.GetKeyWindow(), nullptr);
  // The view hears of its window when it is added and goes with that window's closing, without a
  // blur first.
  EXPECT_EQ(log, (std::vector<std::string>{"v:window", "v:focus", "v:destroyed"}));
}

TEST(GUIThread, IsTheFirstThreadToAskAndOnlyThatOne)
{
  (void)GetNativeGUI();
  EXPECT_TRUE(IsGUIThread());
  // Starts as true, so that the check fails unless the other thread really wrote false; the join
  // makes the read safe to order after that write.
  bool elsewhere = true;
  std::thread other([&] { elsewhere = IsGUIThread(); });
  other.join();
  EXPECT_FALSE(elsewhere);
}

} // namespace
} // namespace Korva::Platform::NativeGUI
