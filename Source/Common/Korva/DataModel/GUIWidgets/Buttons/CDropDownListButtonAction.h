#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/DataModel/Objects/Actions/CActionInfo.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <cstdint>

namespace Korva::GUI {
class CPopupMenu;
class ILightWidget;
} // namespace Korva::GUI

namespace Korva::DataModel::GUIWidgets {
// The action of a menu button: shows the values of its parameter's
// positions as a pop-up menu at the widget's centre, the current one
// checked, and writes the chosen position in one capture. The item texts
// come from a display configuration when one is connected to an info (the
// written positions stay those of the controlled parameter). A parameter of
// one position offers its one value and writes position 0; a continuous one
// without a positions count shows no menu. GUI thread only; Execute blocks
// until the menu closes.
class CDropDownListButtonAction : public virtual Objects::IConstAction, public Core::CEnable
{
public:
  explicit CDropDownListButtonAction(System::IThreadInvoker* invoker);
  CDropDownListButtonAction(const CDropDownListButtonAction&) = delete;
  CDropDownListButtonAction& operator=(const CDropDownListButtonAction&) = delete;
  ~CDropDownListButtonAction() override;

  bool IsEnabled() const override { return CEnable::IsEnabled(); }
  Core::IEventProvider& GetEnabledChangedEvent() override { return CEnable::GetEnabledChangedEvent(); }
  const Objects::IConstActionInfo& GetInfo() const override { return m_info; }
  void Execute() override;
  bool IsRunning() const override { return m_runningDepth > 0; }
  Core::IEventProvider& GetRunningEvent() override { return m_running; }

  // The widget the menu opens over; must outlive the action.
  void SetWidget(GUI::ILightWidget* widget) { m_widget = widget; }
  Controls::CParamControl& GetControl() { return m_control; }
  Controls::CParamViewerConfig& GetDisplayConfig() { return m_display; }
  Objects::CParamDataToText& GetDataToText() { return m_texts.GetDataToText(); }
  // Fills the menu with the value texts and checks the current one; the
  // number of items (0: no menu).
  int BuildMenu(GUI::CPopupMenu& menu);

private:
  int ItemsCount();
  Controls::IParamViewerConfig& ValuesConfig();

  Objects::CActionInfo m_info;
  // Formats the item texts: each item's value is stored here in turn.
  Objects::CCaptureParam m_formatter;
  std::int32_t m_runningDepth = 0;
  Core::CEventProvider m_running;
  GUI::ILightWidget* m_widget = nullptr;
  Controls::CParamControl m_control;
  Controls::CParamTextViewer m_texts;
  Controls::CParamViewerConfig m_display;
};
} // namespace Korva::DataModel::GUIWidgets
