// The effect's editor in a parent window the test makes under an Xvfb of
// its own: a small test editor (an X11 child window filled with one
// colour) opened through effEditOpen, drawn, shot and closed, twenty times
// without leaving a window behind; its size reaches effEditGetRect and its
// resizes reach the host only while it is open.

#include "CFakeAudioMaster.h"
#include "CVSTTestCore.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/CFakePluginEditor.h"
#include "Support/CXvfb.h"
#include "Support/X11ChildWindows.h"
#include "Platform/NativeGUI/INativeView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace KorvaExt::VSTPlugin {
namespace {
using Korva::Testing::CountChildWindows;
using Testing::CFakeAudioMaster;

// Opens a child window of its size into the parent view it is given (our
// toolkit's view over the host's window).
class CWindowEditor : public Korva::Audio::Plugin::Testing::CFakeEditor
{
public:
  CWindowEditor(Korva::Audio::Plugin::Testing::SEditorLog& log, Display* display) : CFakeEditor(log), m_display(display)
  {
  }
  ~CWindowEditor() override { Close(); }
  bool Open(void* parent) override
  {
    Close();
    const auto host =
        static_cast<Window>(static_cast<Korva::Platform::NativeGUI::INativeView*>(parent)->GetNativeHandle());
    m_window = XCreateSimpleWindow(m_display, host, 0, 0, m_size.width, m_size.height, 0, 0, 0x3366cc);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
    return true;
  }
  void Close() override
  {
    if (m_window == 0)
      return;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = 0;
  }
  Korva::Core::C2DSize GetSize() override { return m_size; }
  void Resize(int width, int height)
  {
    m_size = Korva::Core::C2DSize(width, height);
    if (m_window != 0)
      XResizeWindow(m_display, m_window, width, height);
    sizeChanged.Notify();
  }

private:
  Display* m_display;
  Window m_window = 0;
  Korva::Core::C2DSize m_size{320, 200};
};

Display* g_display = nullptr;
Korva::Audio::Plugin::Testing::SEditorLog g_log;
CWindowEditor* g_editor = nullptr;

void FillWithEditor(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  record.core = new Testing::CVSTTestCore();
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
  g_editor = new CWindowEditor(g_log, g_display);
  record.editor = g_editor;
}

TEST(CVSTPlugEditorTest, OpensIntoTheHostWindowDrawsAndClosesTwentyTimes)
{
  Korva::Testing::CXvfb server("640x480x24");
  if (!server.IsRunning())
    GTEST_SKIP() << "Xvfb is not installed";
  g_display = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(g_display, nullptr);
  // The display the plug-in's editors open, as in a host's process.
  setenv("DISPLAY", server.GetDisplay().c_str(), 1);
  const Window parent = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 400, 300, 0, 0, 0xffffff);
  XMapWindow(g_display, parent);
  XSync(g_display, False);

  CFakeAudioMaster host;
  VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillWithEditor);
  ASSERT_NE(effect, nullptr);
  CVSTPlug::FromEffect(effect)->StopTimer();
  EXPECT_NE(effect->flags & VST2::effFlagsHasEditor, 0);
  char viewAsConfig[] = "hasCockosViewAsConfig";
  EXPECT_EQ(effect->dispatcher(effect, VST2::effCanDo, 0, 0, viewAsConfig, 0.0f), static_cast<int32_t>(0xbeef0000u));

  VST2::ERect* rect = nullptr;
  ASSERT_EQ(effect->dispatcher(effect, VST2::effEditGetRect, 0, 0, &rect, 0.0f), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->right, 320) << "the real size before the editor is open";
  EXPECT_EQ(rect->bottom, 200);

  g_editor->Resize(330, 210);
  EXPECT_EQ(host.Count(VST2::audioMasterSizeWindow), 0) << "closed: nothing to resize";

  for (int round = 0; round < 20; ++round)
  {
    ASSERT_EQ(effect->dispatcher(effect, VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0.0f), 1);
    ASSERT_EQ(CountChildWindows(g_display, parent), 1);
    if (round == 0)
    {
      const std::string shot = std::string(KORVA_TEST_BINARY_DIR) + "/VSTPlugEditor-open.png";
      const std::string command = "import -display " + server.GetDisplay() + " -window root " + shot + " 2>/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0);
      XImage* image = XGetImage(g_display, parent, 10, 10, 1, 1, AllPlanes, ZPixmap);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(XGetPixel(image, 0, 0) & 0xffffff, 0x3366ccu) << "the editor drew into the host's window";
      XDestroyImage(image);
      // The size changed while closed reaches the host once the editor is
      // in its window.
      ASSERT_EQ(host.Count(VST2::audioMasterSizeWindow), 1);
      EXPECT_EQ(host.calls.back().index, 330);
      EXPECT_EQ(host.calls.back().value, 210);
      g_editor->Resize(360, 240);
      ASSERT_EQ(host.Count(VST2::audioMasterSizeWindow), 2);
      EXPECT_EQ(host.calls.back().index, 360);
      EXPECT_EQ(host.calls.back().value, 240);
    }
    effect->dispatcher(effect, VST2::effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(effect->dispatcher(effect, VST2::effEditClose, 0, 0, nullptr, 0.0f), 1);
    ASSERT_EQ(CountChildWindows(g_display, parent), 0) << "round " << round;
  }
  // Closed with the editor open: the editor goes first, then the plug-in.
  effect->dispatcher(effect, VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0.0f);
  const int deletedBefore = g_log.deleted;
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(g_log.deleted, deletedBefore + 1);
  EXPECT_EQ(CountChildWindows(g_display, parent), 0);
  XDestroyWindow(g_display, parent);
  XCloseDisplay(g_display);
  g_display = nullptr;
}

} // namespace
} // namespace KorvaExt::VSTPlugin
