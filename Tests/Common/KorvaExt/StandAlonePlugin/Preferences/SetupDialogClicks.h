#pragma once

#include <gtest/gtest.h>

#include "Korva/AppEngine/PluginEditor/ControlSetup/CMIDISetupDialogBase.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

namespace Korva::Testing {
// Runs the main thread's loop (its timers too) for ms milliseconds.
inline void PumpMainLoop(double ms)
{
  namespace NG = Platform::NativeGUI;
  const double end = NG::CRunLoop::NowMs() + ms;
  while (NG::CRunLoop::NowMs() < end)
    NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 5);
}

// Clicks the check box or toggle of a MIDI setup dialog bound to id.
inline void ClickSetupBox(Audio::Plugin::CMIDISetupDialogBase& dialog, const char* id)
{
  auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(dialog.GetControl(id));
  ASSERT_NE(box, nullptr) << id;
  box->Click();
}

} // namespace Korva::Testing
