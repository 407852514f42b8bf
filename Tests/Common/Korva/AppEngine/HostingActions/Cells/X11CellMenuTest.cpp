// A cell's menu and its audio I/O window on a real X server of the test's
// own, as a user meets them: the action pops the menu up over the skin's
// widget, the test sees it on the screen (a picture saved under the build
// folder) and chooses "Remove Plug-in" with an XTEST click, which empties
// the cell in one undo step of the skin; the I/O window is pictured the same
// way and confirmed with a click on its "Ok".
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/CAudioPluginIOWindow.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

namespace Korva::AppEngine::HostingActions {
namespace {
namespace NG = Platform::NativeGUI;
using Core::C2DPoint;
using Core::C2DSize;

class X11CellMenu : public Korva::Testing::CX11ServerTest
{
};

// The middle of the row of the item titled text in a list of entries, from
// the list's top.
int RowMiddle(const std::vector<SCellMenuEntry>& entries, const std::string& text)
{
  int y = 1;
  for (const SCellMenuEntry& entry : entries)
  {
    if (entry.text == text)
      return y + GUI::Widgets::CPopupList::kItemHeight / 2;
    y += entry.kind == SCellMenuEntry::EKind::kSeparator ? GUI::Widgets::CPopupList::kSeparatorHeight
                                                         : GUI::Widgets::CPopupList::kItemHeight;
  }
  return -1;
}

TEST_F(X11CellMenu, AnEntryChosenWithAClickRunsOnTheCell)
{
  Korva::Testing::CPlainTestWindow window;
  Korva::Testing::CPlainTestWidget skin;
  window.SetPosition(C2DPoint(100, 100));
  window.SetSize(C2DSize(400, 300));
  skin.SetSize(C2DSize(400, 300));
  ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
  ASSERT_TRUE(skin.Create(static_cast<GUI::IWindow&>(window)));
  window.Show(true);
  Pump();

  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  model.AddCell(4, 3);
  auto* widgetObject = new Runtime::CDynamicObject();
  widgetObject->AddInterface(
      new Core::TOwnership<GUI::IWidget>(&skin, Core::TOwnership<GUI::IWidget>::Borrowed),
      AppEngine::Ids::kIWidget);
  ASSERT_TRUE(model.objects.AddObject("korvaUI.widget", widgetObject, true));
  std::vector<std::string> steps;
  struct CCapture : Core::ICapture
  {
    explicit CCapture(std::vector<std::string>& steps) : steps(steps) {}
    void BeginCapture() override { steps.emplace_back("undo step begins"); }
    void EndCapture() override { steps.emplace_back("undo step ends"); }
    Core::IEventProvider& GetBeginCaptureEvent() override { return events; }
    Core::IEventProvider& GetEndCaptureEvent() override { return events; }
    bool IsCapturing() const override { return false; }
    std::vector<std::string>& steps;
    Core::CEventProvider events;
  } skinCapture(steps);
  const std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory(&skinCapture)
          .CreateAction(AppEngine::Testing::Attributes({{"plugin_property_id", "dsp.input_property4"}}))));
  ASSERT_TRUE(model.Connect(*action));
  ASSERT_TRUE(action->IsPluginValue());
  const std::vector<SCellMenuEntry> entries = CellMenu::Build(*action);
  const int row = RowMiddle(entries, "Remove Plug-in");
  ASSERT_GT(row, 0);

  bool clicked = false;
  const NG::RunLoopTimerId timer = NG::CRunLoop::GetMain().AddTimer(
      [&] {
        NG::INativeWindow* list = GUI::Widgets::CPopupList::GetOpenWindow(0);
        ASSERT_NE(list, nullptr) << "the menu is on the screen";
        const NG::SRect frame = list->GetFrame();
        XSync(m_user, False);
        Korva::Testing::CX11WindowPicture picture(m_user, DefaultRootWindow(m_user));
        picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/CellMenuPopup.png");
        Click(frame.x + 30, frame.y + row);
        clicked = true;
      },
      NG::CRunLoop::NowMs() + 400, 0, NG::kRunLoopCommonModes);
  // Never a hang: a menu still open after the click is dismissed.
  const NG::RunLoopTimerId guard = NG::CRunLoop::GetMain().AddTimer(
      [&] {
        if (GUI::Widgets::CPopupList::GetOpenDepth() > 0)
          Click(5, 5);
      },
      NG::CRunLoop::NowMs() + 3000, 0, NG::kRunLoopCommonModes);
  action->Execute();
  NG::CRunLoop::GetMain().RemoveTimer(timer);
  NG::CRunLoop::GetMain().RemoveTimer(guard);

  EXPECT_TRUE(clicked);
  EXPECT_FALSE(action->IsPluginValue()) << "Remove Plug-in emptied the cell";
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front(), "undo step begins");
  EXPECT_EQ(steps.back(), "undo step ends");
  action->Disconnect();
}

// The audio I/O window on the same kind of server: shown over its owner,
// pictured from the screen, and confirmed with an XTEST click on "Ok".
TEST_F(X11CellMenu, TheAudioIOWindowIsShownAndConfirmedWithAClick)
{
  (void)Audio::PluginHost::RegisterBuiltInEffects("Trellion", 2);
  Audio::PluginHost::CBuiltInPluginPropertyValue gain;
  Audio::DSP::AudioInitSettings settings;
  settings.sampleRate = 48000;
  settings.maxBlockSize = 512;
  gain.InitAudio(settings);
  ASSERT_TRUE(gain.LoadPluginById("{6975E4CA-410C-48A8-BE71-1815302743C8}"));
  Audio::DSP::CProcessorIOMap map;
  map.SetInputsCount(2);
  map.SetOutputsCount(2);
  CAudioPluginIOWindow window(map, gain.GetPlugin()->Get()->GetAudioProcessor(), 4, 4);
  window.SetTitle("Gain Audio I/O");
  bool clicked = false;
  const NG::RunLoopTimerId timer = NG::CRunLoop::GetMain().AddTimer(
      [&] {
        NG::INativeWindow* native = window.GetNativeWindow();
        ASSERT_NE(native, nullptr);
        const NG::SRect frame = native->GetFrame();
        XSync(m_user, False);
        Korva::Testing::CX11WindowPicture picture(m_user, DefaultRootWindow(m_user));
        picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/AudioPluginIOWindowX11.png");
        const Core::C2DPoint ok = window.GetOkButton().GetPosition();
        const Core::C2DSize size = window.GetOkButton().GetSize();
        Click(frame.x + ok.GetX() + size.width / 2, frame.y + ok.GetY() + size.height / 2);
        clicked = true;
      },
      NG::CRunLoop::NowMs() + 400, 0, NG::kRunLoopCommonModes);
  // Never a hang: a window still open is closed.
  const NG::RunLoopTimerId guard = NG::CRunLoop::GetMain().AddTimer(
      [&] {
        if (window.GetNativeWindow() != nullptr)
          window.Close();
      },
      NG::CRunLoop::NowMs() + 3000, 0, NG::kRunLoopCommonModes);
  const bool confirmed = window.RunModal();
  NG::CRunLoop::GetMain().RemoveTimer(timer);
  NG::CRunLoop::GetMain().RemoveTimer(guard);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(confirmed) << "the click on Ok confirmed";
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
