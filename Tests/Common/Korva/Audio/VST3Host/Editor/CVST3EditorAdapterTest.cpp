/*
 * Drives the VST3 editor adapter against a fake plug-in view that counts calls and records sizes.
 * The adapter installs itself as the view's frame when it is built, so a test can open the editor
 * in an off-screen parent and then ask for a new size through that frame, as a plug-in would. An
 * accepted request goes back to the view as onSize and raises the size event, which the fixture
 * counts. Closing may be followed by another Open, whereas Detach gives up the view for good.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Korva/Audio/VST3Host/Editor/CVST3EditorAdapter.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using Steinberg::ViewRect;

// A plug-in's view that records what the host calls and asks its frame for
// sizes as a plug-in does.
class CFakeView final : public TVST3Object<Steinberg::IPlugView>
{
public:
  // Returned by getSize and not updated by onSize, so it is the size the editor starts with on
  // each Open.
  ViewRect reported{0, 0, 600, 400};
  bool attachFails = false;
  int attachedCalls = 0;
  int removedCalls = 0;
  std::vector<ViewRect> sizes;
  // Stored without taking a reference, so it is only valid until the host sets another frame or
  // null.
  Steinberg::IPlugFrame* frame = nullptr;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override
  {
    // Compares the text, since a platform type is a C string and equal names may have different
    // addresses.
    return std::string(type) == Steinberg::kPlatformTypeX11EmbedWindowID ? Steinberg::kResultOk
                                                                        : Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API attached(void*, Steinberg::FIDString) override
  {
    ++attachedCalls;
    return attachFails ? Steinberg::kResultFalse : Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API removed() override
  {
    ++removedCalls;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getSize(ViewRect* size) override
  {
    *size = reported;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API onSize(ViewRect* newSize) override
  {
    // Stores a copy, because the rectangle belongs to the caller.
    sizes.push_back(*newSize);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* newFrame) override
  {
    frame = newFrame;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return Steinberg::kResultOk; }

private:
  // Private, so the object can't live on the stack or be deleted from outside; its reference count
  // decides when it goes.
  ~CFakeView() override = default;
};

class CVST3EditorAdapterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_view = TVST3Ptr<CFakeView>(new CFakeView());
    m_editor = TVST3Ptr<CVST3EditorAdapter>(new CVST3EditorAdapter(m_view.Get(), nullptr));
    m_editor->GetSizeChangedEvent().AddListener(m_listener);
  }
  void TearDown() override
  {
    // The listener is declared after the editor and so is destroyed before it, which is why it has
    // to leave the event first. The parent goes last, as an open editor sits in it until Detach.
    m_editor->GetSizeChangedEvent().RemoveListener(&m_listener);
    m_editor->Detach();
    m_parent->Destroy();
  }

  TVST3Ptr<CFakeView> m_view;
  TVST3Ptr<CVST3EditorAdapter> m_editor;
  int m_changes = 0;
  CLambdaCommand m_listener{[this] { ++m_changes; }};
  // The toolkit's view the editor opens in (off-screen).
  Platform::NativeGUI::INativeView* m_parent = Platform::NativeGUI::GetNativeGUI().CreateView();
};

TEST_F(CVST3EditorAdapterTest, OpensSizesAndClosesTheView)
{
  // The frame is already in place before the first Open.
  ASSERT_EQ(m_view->frame, static_cast<Steinberg::IPlugFrame*>(m_editor.Get()));
  EXPECT_FALSE(m_editor->Open(nullptr));
  ASSERT_TRUE(m_editor->Open(m_parent));
  EXPECT_EQ(m_editor->GetSize(), Core::C2DSize(600, 400));
  EXPECT_EQ(m_changes, 1); // the second, equal size does not notify again

  // The size is the difference of the edges: 810 - 10 = 800 wide and 510 - 10 = 500 high.
  ViewRect resized{10, 10, 810, 510};
  EXPECT_EQ(m_view->frame->resizeView(m_view.Get(), &resized), Steinberg::kResultOk);
  EXPECT_EQ(m_editor->GetSize(), Core::C2DSize(800, 500));
  ASSERT_EQ(m_view->sizes.size(), 1u);
  // The view gets the rectangle with its own origin, so the right edge is 810 and not 800.
  EXPECT_EQ(m_view->sizes[0].right, 810);
  EXPECT_EQ(m_changes, 2);
  // Asking again for the current size succeeds but causes no second onSize.
  EXPECT_EQ(m_view->frame->resizeView(m_view.Get(), &resized), Steinberg::kResultOk);
  EXPECT_EQ(m_view->sizes.size(), 1u);
  // A missing rectangle and a view other than the frame's own are both refused.
  EXPECT_EQ(m_view->frame->resizeView(m_view.Get(), nullptr), Steinberg::kInvalidArgument);
  EXPECT_EQ(m_view->frame->resizeView(nullptr, &resized), Steinberg::kInvalidArgument);

  m_editor->Close();
  EXPECT_EQ(m_view->removedCalls, 1);
  // Closing resets the size to zero, which counts as a change and notifies once; a second Close
  // finds nothing to do.
  EXPECT_EQ(m_editor->GetSize(), Core::C2DSize(0, 0));
  EXPECT_EQ(m_changes, 3);
  m_editor->Close();
  EXPECT_EQ(m_view->removedCalls, 1);
  EXPECT_EQ(m_changes, 3);
  // The editor is closed, and the fake view implements no interface beyond IPlugView that could
  // take a scale.
  EXPECT_FALSE(m_editor->SetScaleFactor(1.5));
}

// A plug-in that asks for a size after its editor closed changes nothing;
// once detached, its view is released and never called again.
TEST_F(CVST3EditorAdapterTest, NoResizeAfterCloseAndNoCallAfterDetach)
{
  ASSERT_TRUE(m_editor->Open(m_parent));
  m_editor->Close();
  const int changes = m_changes;
  ViewRect late{0, 0, 300, 200};
  EXPECT_NE(m_view->frame->resizeView(m_view.Get(), &late), Steinberg::kResultOk);
  EXPECT_TRUE(m_view->sizes.empty());
  EXPECT_EQ(m_editor->GetSize(), Core::C2DSize(0, 0));
  EXPECT_EQ(m_changes, changes);

  ASSERT_TRUE(m_editor->Open(m_parent));
  const Steinberg::uint32 held = m_view->GetReferenceCount();
  // Kept aside because Detach clears the view's own pointer to the frame, and the test still has
  // to call it afterwards.
  Steinberg::IPlugFrame* frame = m_view->frame;
  m_editor->Detach();
  // One removal came from the Close above and the other from detaching the reopened editor.
  EXPECT_EQ(m_view->removedCalls, 2);
  EXPECT_EQ(m_view->frame, nullptr); // the frame was taken back
  EXPECT_EQ(m_view->GetReferenceCount(), held - 1);
  const int removed = m_view->removedCalls;
  const int attached = m_view->attachedCalls;
  // The frame no longer has a view, so even its former one is now an invalid argument.
  EXPECT_EQ(frame->resizeView(m_view.Get(), &late), Steinberg::kInvalidArgument);
  EXPECT_FALSE(m_editor->Open(m_parent));
  m_editor->Close();
  EXPECT_EQ(m_view->removedCalls, removed);
  EXPECT_EQ(m_view->attachedCalls, attached);
  EXPECT_TRUE(m_view->sizes.empty());
}

TEST_F(CVST3EditorAdapterTest, AFailedAttachStillGetsRemoved)
{
  m_view->attachFails = true;
  EXPECT_FALSE(m_editor->Open(m_parent));
  // The count is read after Close, so what is required is one removal in total, whether it happens
  // in the failed Open or here.
  m_editor->Close();
  EXPECT_EQ(m_view->removedCalls, 1);
}
} // namespace
} // namespace Korva::Testing::VST3
