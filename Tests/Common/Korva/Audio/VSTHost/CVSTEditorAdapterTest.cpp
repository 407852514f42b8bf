/*
 * Drives the host's editor adapter against a scripted VST2 test plug-in through opening, closing,
 * refusal, resizing and scaling. A test sets flags in control.config, calls Open() to get a
 * plug-in that behaves accordingly, then works the adapter and checks both its state and the
 * opcodes the plug-in logged. Size reports travel the other way, from the plug-in through
 * VSTHostCallback to the adapter's size-changed event.
 */
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Core/Events/TCommand.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <gtest/gtest.h>

namespace Korva::Audio::VSTHost {
namespace {

class CVSTEditorAdapterTest : public ::testing::Test, public Tests::CVST2TestPluginFixture
{
protected:
  CVSTEditorAdapterTest() { control.config.hasEditor = true; }
  ~CVSTEditorAdapterTest() override { m_view->Destroy(); }
  struct SCounter
  {
    int count = 0;
    void Count() { ++count; }
  };
  // A view as the GUI layer passes it; the off-screen back end's handle
  // stands for its window id, which the test plug-in only records.
  Platform::NativeGUI::INativeView* const m_view = Platform::NativeGUI::GetNativeGUI().CreateView();
  // Initialised from m_view, as is m_windowId, so m_view has to stay declared before both.
  void* const m_parent = m_view;
  void* const m_windowId = reinterpret_cast<void*>(m_view->GetNativeHandle());
};

TEST_F(CVSTEditorAdapterTest, OpensIntoTheParentAndTakesItsSize)
{
  control.config.rectOnlyAfterOpen = true;
  CVSTEditorAdapter& editor = *Open().GetEditorAdapter();
  EXPECT_TRUE(editor.Open(m_parent));
  EXPECT_EQ(control.state.lastEditorParent, m_windowId);
  EXPECT_EQ(editor.GetSize(), Core::C2DSize(300, 200));
  editor.Close();
  EXPECT_EQ(editor.GetSize(), Core::C2DSize(0, 0));
  EXPECT_EQ(CountCalls(VST2::effEditClose), 1);
  // Closing twice is allowed: the plug-in gets no second effEditClose, so the count stays at 1.
  editor.Close();
  EXPECT_EQ(CountCalls(VST2::effEditClose), 1);
}

TEST_F(CVSTEditorAdapterTest, ARefusedEditorIsReportedAndLeftClosed)
{
  control.config.editorRefuses = true;
  CVSTEditorAdapter& editor = *Open().GetEditorAdapter();
  EXPECT_FALSE(editor.Open(m_parent));
  EXPECT_FALSE(editor.IsOpen());
  EXPECT_EQ(editor.GetSize(), Core::C2DSize(0, 0));
  EXPECT_FALSE(editor.Open(nullptr));
}

TEST_F(CVSTEditorAdapterTest, APluginThatReportsItsSizeIsNotPolled)
{
  control.config.asksSizeWindow = true;
  CVSTEditorAdapter& editor = *Open().GetEditorAdapter();
  SCounter changes;
  Core::TCommand<SCounter> onChange(&changes, &SCounter::Count);
  editor.GetSizeChangedEvent().AddListener(onChange);
  ASSERT_TRUE(editor.Open(m_parent));
  EXPECT_FALSE(editor.IsPollingSize());
  ClearLog();
  editor.Idle();
  EXPECT_EQ(CountCalls(VST2::effEditGetRect), 0);
  // Opening may already have fired the event; from zero, two equal 640 x 480 reports must add
  // exactly one change.
  changes.count = 0;
  VSTHostCallback(adapter->GetEffect(), VST2::audioMasterSizeWindow, 640, 480, nullptr, 0);
  VSTHostCallback(adapter->GetEffect(), VST2::audioMasterSizeWindow, 640, 480, nullptr, 0);
  EXPECT_EQ(editor.GetSize(), Core::C2DSize(640, 480));
  EXPECT_EQ(changes.count, 1);
  // The command is a local, so it leaves the event before it goes out of scope.
  editor.GetSizeChangedEvent().RemoveListener(&onChange);
}

TEST_F(CVSTEditorAdapterTest, ScaleOnlyThroughTheExtension)
{
  CVSTEditorAdapter& plain = *Open().GetEditorAdapter();
  ClearLog();
  EXPECT_FALSE(plain.SetScaleFactor(2.0));
  EXPECT_EQ(CountCalls(VST2::effVendorSpecific), 0);
  // Set before the second Open(), so the plug-in opened there answers the extension query.
  control.config.extensionAnswer = kVSTExtensionTag;
  EXPECT_TRUE(Open().GetEditorAdapter()->SetScaleFactor(2.0));
}

} // namespace
} // namespace Korva::Audio::VSTHost
