#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Korva/Core/Events/TArgCommandWrapper.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/GUI/Widgets/CScrollablePane.h"

namespace Korva::DataModel::GUIWidgets {
class CGUISysParamCheckBox;
} // namespace Korva::DataModel::GUIWidgets

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;
class CPaneText;

// The "MIDI In" or "MIDI Out" page of the preferences: which MIDI devices
// of that direction the engine opens, none, all, or a selection with one
// check box per device. The choice lives in the engine (and its setup
// file); the page holds none of its own and reads the device list, the mode
// and the flags again each time its view is made. It scrolls when the
// devices do not fit. Main thread only.
class CMIDIDevicesSelectPane : public Korva::GUI::Widgets::CScrollablePane
{
public:
  static constexpr int kNoDevices = 0;
  static constexpr int kAllDevices = 1;
  static constexpr int kSelectedDevices = 2;

  // The engine must outlive the pane.
  CMIDIDevicesSelectPane(CAudioMIDIEngine& engine, bool outputs);
  ~CMIDIDevicesSelectPane() override;
  CMIDIDevicesSelectPane(const CMIDIDevicesSelectPane&) = delete;
  CMIDIDevicesSelectPane& operator=(const CMIDIDevicesSelectPane&) = delete;

  // What the page shows, for the window and for tests (rows exist while
  // the view does).
  Korva::GUI::Widgets::CDropDownList& GetModeList() { return m_modeList; }
  std::string GetCaption() const;
  int GetDeviceRowCount() const { return static_cast<int>(m_checkBoxes.size()); }
  Korva::DataModel::GUIWidgets::CGUISysParamCheckBox& GetCheckBox(int device) const
  {
    return *m_checkBoxes[static_cast<size_t>(device)];
  }
  std::string GetDeviceName(int device) const;
  bool IsDeviceColumnShown() const { return m_deviceColumnShown; }
  // The scrolled content, at least as high as the visible page.
  Korva::GUI::IWidget* GetContent() const { return m_content.get(); }

protected:
  bool CreateNative(Korva::GUI::IWidget& parent) override;
  void OnNativeViewDetached() override;
  void OnNativeResize() override;

private:
  bool CreateContent();
  void ReleaseContent();
  void LayOut();
  void FollowEngine();
  int GetMode() const;
  void SetMode(int mode);
  bool IsActive(int device) const;
  void SetActive(int device, bool active);
  void OnModeSelected();
  void OnDeviceToggled(int device);

  CAudioMIDIEngine& m_engine;
  const bool m_outputs;
  bool m_deviceColumnShown = false;
  // While the view exists.
  std::unique_ptr<Korva::GUI::CWidget> m_content;
  std::unique_ptr<CPaneText> m_caption;
  std::vector<std::unique_ptr<Korva::DataModel::GUIWidgets::CGUISysParamCheckBox>> m_checkBoxes;
  std::vector<std::unique_ptr<CPaneText>> m_names;
  using CDeviceCommand = Korva::Core::TArgCommandWrapper<Korva::Core::TArgCommand<CMIDIDevicesSelectPane, int>>;
  std::vector<std::unique_ptr<CDeviceCommand>> m_checkBoxCommands;
  Korva::GUI::Widgets::CDropDownList m_modeList;
  Korva::Core::TCommand<CMIDIDevicesSelectPane> m_modeCommand{this, &CMIDIDevicesSelectPane::OnModeSelected};
};
} // namespace KorvaExt::StandAlonePlugin
