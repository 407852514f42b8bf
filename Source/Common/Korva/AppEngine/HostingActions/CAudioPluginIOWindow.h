#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CCheckBoxBase.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::DSP {
class CProcessorIOMap;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class IAudioProcessor;
} // namespace Korva::Audio::Plugin

namespace Korva::DataModel::GUIWidgets {
class CGUISysParamCheckBox;
} // namespace Korva::DataModel::GUIWidgets

namespace Korva::AppEngine::HostingActions {

// "Audio I/O...": the modal dialog in which the user edits the channel map
// of a cell's hosted plug-in, in place: how many of the plug-in's inputs
// and outputs are used ("Automatic" or a count), which cell channel feeds
// each used input and which one each used output goes to ("None" or
// "Channel n"), and whether cell channels no output reaches are muted. The
// caller applies its copy of the map when RunModal answers true ("Ok").
//
// Threads: GUI thread only; RunModal runs the window's modal loop.
class CAudioPluginIOWindow : public GUI::CWindow
{
public:
  // The map is edited in place (not owned); the processor gives the
  // plug-in's widest inputs and outputs and its current configuration; the
  // channel counts are those of the cell offered in the lists.
  CAudioPluginIOWindow(Audio::DSP::CProcessorIOMap& map, const Audio::Plugin::IAudioProcessor& processor,
                       int sourceChannels, int destinationChannels);
  ~CAudioPluginIOWindow() override;

  // True when closed with "Ok"; Cancel, Escape and the close box answer
  // false (the map may still hold the user's edits).
  bool RunModal(Platform::NativeGUI::INativeWindow* parent = nullptr);

  // The controls, as the user reaches them.
  GUI::Widgets::CDropDownList& GetInputsCountList() { return *m_counts[0]; }
  GUI::Widgets::CDropDownList& GetOutputsCountList() { return *m_counts[1]; }
  // Plug-in input (side 0) or output (side 1) row i.
  GUI::Widgets::CDropDownList& GetChannelList(int side, int row) { return *m_rows[side][row].list; }
  bool IsRowShown(int side, int row) const { return m_rows[side][row].shown; }
  int GetRowCount(int side) const { return static_cast<int>(m_rows[side].size()); }
  bool IsSideLabelShown(int side) const { return m_sideShown[side]; }
  GUI::Widgets::CCheckBoxBase& GetMuteBox();
  GUI::Widgets::CButton& GetOkButton() { return m_ok; }
  GUI::Widgets::CButton& GetCancelButton() { return m_cancel; }

  // The items of the count lists and of the channel lists.
  static std::vector<std::string> CountItems(bool inputs, int widest, int automaticCount, bool automatic);
  static std::vector<std::string> ChannelItems(int channels);

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  struct SLabel
  {
    explicit SLabel(const std::string& text);
    GUI::LightWidgets::CTextLightWidget text{true, true};
    GUI::CLightWidgetAdapter host{&text, false};
  };
  struct SRow
  {
    std::unique_ptr<SLabel> label;
    std::unique_ptr<GUI::Widgets::CDropDownList> list;
    std::unique_ptr<Core::TCommand<CAudioPluginIOWindow>> selected;
    bool shown = false;
  };

  void OnInputsCountChosen() { OnCountChosen(0); }
  void OnOutputsCountChosen() { OnCountChosen(1); }
  void OnCountChosen(int side);
  void OnChannelChosen();
  void OnMuteChanged();
  void OnOk();
  void OnCancel();
  // Shows the rows of the used inputs and outputs, lays the window out
  // around them and sizes it to fit.
  void UpdateRows();
  void FillChannelLists();
  void FillCountLists();
  int UsedCount(int side) const;

  Audio::DSP::CProcessorIOMap& m_map;
  const int m_widest[2];
  const int m_currentCounts[2];
  const int m_channels[2];
  std::unique_ptr<GUI::CWidget> m_content;
  SLabel m_countLabels[2]{SLabel("Audio Inputs:"), SLabel("Audio Outputs:")};
  std::unique_ptr<GUI::Widgets::CDropDownList> m_counts[2];
  SLabel m_sideLabels[2]{SLabel("Input Channels"), SLabel("Output Channels")};
  bool m_sideShown[2] = {false, false};
  std::vector<SRow> m_rows[2];
  DataModel::Objects::CCaptureParam m_mute;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> m_muteBox;
  GUI::Widgets::CButton m_ok;
  GUI::Widgets::CButton m_cancel;
  // Set while the lists are filled: a selection then is not the user's.
  bool m_updatingLists = false;
  bool m_okPressed = false;
  Core::TCommand<CAudioPluginIOWindow> m_onInputsCount{this, &CAudioPluginIOWindow::OnInputsCountChosen};
  Core::TCommand<CAudioPluginIOWindow> m_onOutputsCount{this, &CAudioPluginIOWindow::OnOutputsCountChosen};
  Core::TCommand<CAudioPluginIOWindow> m_onMute{this, &CAudioPluginIOWindow::OnMuteChanged};
  Core::TCommand<CAudioPluginIOWindow> m_onOk{this, &CAudioPluginIOWindow::OnOk};
  Core::TCommand<CAudioPluginIOWindow> m_onCancel{this, &CAudioPluginIOWindow::OnCancel};
};

} // namespace Korva::AppEngine::HostingActions
