#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgCommandWrapper.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/GUI/Native/CNativeThreadInvoker.h"

namespace Korva::Audio::IO {
class IAudioDevice;
class IAudioSubSystem;
} // namespace Korva::Audio::IO

namespace Korva::Audio::Plugin {
class CConstMIDICCMessageTimerProxy;
class CGUIActionTriggerSetupDialog;
class CMIDITriggerSetupDialogCommand;
class IConstMIDICCMessage;
} // namespace Korva::Audio::Plugin

namespace Korva::DataModel::GUIWidgets {
class CGUIParamTextWidget;
} // namespace Korva::DataModel::GUIWidgets

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;
class CPaneText;

// The "General" page of the preferences: the plug-in's I/O configuration,
// the driver type, the input and output devices (with their own settings
// dialogs), sample rate, block size, the routing of plug-in channels to
// device channels, tempo and time signature, the engine's state and
// latency, a restart and the setup of the tap tempo trigger. Every edit goes
// to the engine at once; the pane
// keeps no setting of its own and reads everything again each time its view
// is made (each opening of the window). Main thread only; the engine's
// device-settings event may come from another thread and is posted here.
class CGeneralPrefsPane : public Korva::GUI::CWidget
{
public:
  static constexpr int kLabelWidth = 120;
  static constexpr std::array<double, 5> kSampleRates{44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

  // The engine must outlive the pane. The channel rows are made for the
  // plug-in's own channel counts, read now. learnSource is the plug-in's
  // last received MIDI message (written on the audio thread), which the tap
  // tempo dialog learns from; null leaves nothing to learn from. Both must
  // outlive the pane.
  explicit CGeneralPrefsPane(CAudioMIDIEngine& engine,
                             Korva::Audio::Plugin::IConstMIDICCMessage* learnSource = nullptr);
  ~CGeneralPrefsPane() override;
  CGeneralPrefsPane(const CGeneralPrefsPane&) = delete;
  CGeneralPrefsPane& operator=(const CGeneralPrefsPane&) = delete;

  bool IsTransparent() override { return true; }

  // The controls, for the window and for tests.
  Korva::GUI::Widgets::CDropDownListWidgetBase* GetConfigurationList() const;
  Korva::GUI::Widgets::CDropDownList& GetDriverList() { return m_driverList; }
  Korva::GUI::Widgets::CDropDownList& GetInputDeviceList() { return m_inputList; }
  Korva::GUI::Widgets::CDropDownList& GetOutputDeviceList() { return m_outputList; }
  Korva::GUI::Widgets::CDropDownList& GetSampleRateList() { return m_sampleRateList; }
  Korva::GUI::Widgets::CDropDownList& GetInputMapList(int channel) { return *m_inputMaps[static_cast<size_t>(channel)]; }
  Korva::GUI::Widgets::CDropDownList& GetOutputMapList(int channel)
  {
    return *m_outputMaps[static_cast<size_t>(channel)];
  }
  int GetInputMapCount() const { return static_cast<int>(m_inputMaps.size()); }
  int GetOutputMapCount() const { return static_cast<int>(m_outputMaps.size()); }
  Korva::GUI::Widgets::CButton& GetInputSetupButton() { return m_inputSetup; }
  Korva::GUI::Widgets::CButton& GetOutputSetupButton() { return m_outputSetup; }
  Korva::GUI::Widgets::CButton& GetRestartButton() { return m_restart; }
  Korva::GUI::Widgets::CButton& GetTapTempoButton() { return m_tapTempo; }
  // The tap tempo trigger's dialog, made by the first click of its button
  // and kept, shown or not, until the pane goes; null before.
  Korva::Audio::Plugin::CGUIActionTriggerSetupDialog* GetTapTempoDialog() const;
  // The text fields by their row's label ("Buffer Size:", "Tempo:", and
  // "Time Signature:" with index 0 or 1); null while the view is not made.
  Korva::GUI::IWidget* GetEditBox(const char* rowLabel, int index = 0) const;
  // The labels of the rows shown, top to bottom (the groups' titles too).
  std::vector<std::string> GetShownRows() const;
  // What the two status lines read now.
  std::string GetRunningText() const;
  std::string GetLatencyText() const;
  // The size the shown rows take.
  Korva::Core::C2DSize GetColumnSize() const { return m_columnSize; }

protected:
  bool CreateNative(Korva::GUI::IWidget& parent) override;
  void OnNativeViewDetached() override;

private:
  struct SRow;
  using CIntWrapper = Korva::DataModel::TCaptureValueWrapper<CAudioMIDIEngine, Korva::DataModel::Objects::IConstParamInfo,
                                                             Korva::DataModel::Objects::CParamInfo, int, int>;
  using CRealWrapper =
    Korva::DataModel::TCaptureValueWrapper<CAudioMIDIEngine, Korva::DataModel::Objects::IConstParamInfo,
                                           Korva::DataModel::Objects::CParamInfo, double, double>;
  using CConstRealWrapper =
    Korva::DataModel::TConstCaptureValueWrapper<CAudioMIDIEngine, Korva::DataModel::Objects::IConstParamInfo,
                                                Korva::DataModel::Objects::CParamInfo, double>;
  using CConstBoolWrapper =
    Korva::DataModel::TConstCaptureValueWrapper<CAudioMIDIEngine, Korva::DataModel::Objects::IConstParamInfo,
                                                Korva::DataModel::Objects::CParamInfo, bool>;

  void DescribeValues();
  bool CreateContent();
  void ReleaseContent();
  // Building the column.
  SRow& AddRow(const char* label);
  template <class Widget>
  Widget& Own(std::unique_ptr<Widget> widget);
  void Place(SRow& row, Korva::GUI::IWidget& widget, int width);
  bool CreateRowWidgets();
  void AddConfigurationRow();
  void AddDriverRow();
  void AddDeviceRows();
  void AddChannelGroup(bool inputs);
  void AddTransportRows();
  void AddStatusRows();
  void LayOut();
  void ShowRow(SRow* row, bool shown);
  bool IsWanted(const Korva::GUI::IWidget* control) const;

  // Reading the engine and the audio system.
  Korva::Audio::IO::IAudioSubSystem* GetSubSystem() const;
  Korva::Audio::IO::IAudioDevice* GetDevice(int index) const;
  bool IsSeparate() const;
  void RefreshDriverList();
  void RefreshDeviceLists();
  void UpdateDeviceSetupButtons();
  void UpdateChannelRows();
  void RefreshChannelLists();
  void FillMapList(Korva::GUI::Widgets::CDropDownList& list, const Korva::Audio::IO::IAudioDevice& device, bool inputs,
                   int selected);
  // The rates the chosen devices can run at (all of kSampleRates without a
  // device; a JACK server's one rate), the devices' own rate included.
  void RefreshSampleRate();
  // StopProcessing, OpenDevices, StartProcessing.
  void ReopenEngine();

  // Handlers.
  void OnDriverTypeSelected();
  void OnDeviceSelected();
  void OnConfigurationChanged();
  void OnLatencyInputsChanged() { m_latencyEvent.Notify(); }
  void OnSampleRateSelected();
  void OnInputMapSelected(int channel);
  void OnOutputMapSelected(int channel);
  void OnInputDeviceSetup();
  void OnOutputDeviceSetup();
  void OnRestartEngine();
  // Opens the dialog of the engine's tap tempo trigger, centred in front.
  void OnTapTempoSetup();
  // The engine's device-settings event, from any thread: posts the restart.
  void OnDeviceSettingsNotified();
  void OnDeviceSettingsChanged();
  void ConnectLists(bool connect);

  CAudioMIDIEngine& m_engine;
  Korva::Core::CEventProvider m_latencyEvent;
  CIntWrapper m_configuration;
  CIntWrapper m_bufferSize;
  CRealWrapper m_sampleRate;
  CRealWrapper m_tempo;
  CIntWrapper m_timeSigTop;
  CIntWrapper m_timeSigBottom;
  CConstRealWrapper m_latency;
  CConstBoolWrapper m_running;

  // While the view exists: the rows and every widget made for them.
  std::vector<std::unique_ptr<SRow>> m_rows;
  std::vector<std::unique_ptr<Korva::GUI::IWidget>> m_built;
  CPaneText* m_inputLabel = nullptr;
  SRow* m_configurationRow = nullptr;
  SRow* m_outputRow = nullptr;
  SRow* m_inputsGroup = nullptr;
  SRow* m_outputsGroup = nullptr;
  std::vector<SRow*> m_inputRows;
  std::vector<SRow*> m_outputRows;
  Korva::DataModel::GUIWidgets::CGUIParamTextWidget* m_runningText = nullptr;
  Korva::DataModel::GUIWidgets::CGUIParamTextWidget* m_latencyText = nullptr;
  // Whether the devices' "..." buttons are wanted (a device with its own
  // settings dialog), whatever their row.
  bool m_inputSetupWanted = false;
  bool m_outputSetupWanted = false;

  // The lists' items: the sub-system or device index of each (-1 for
  // "None" and "No Device").
  std::vector<int> m_driverTable;
  std::vector<int> m_inputTable;
  std::vector<int> m_outputTable;
  // Set while the pane refills its own lists, whose selection events then
  // must not reach the engine.
  bool m_refreshingDevices = false;
  bool m_refreshingRates = false;
  // The rate of each item of the rate list.
  std::vector<double> m_rateTable;
  bool m_refreshingChannels = false;
  Korva::Core::C2DSize m_columnSize;

  Korva::GUI::Widgets::CDropDownList m_driverList;
  Korva::GUI::Widgets::CDropDownList m_inputList;
  Korva::GUI::Widgets::CDropDownList m_outputList;
  Korva::GUI::Widgets::CDropDownList m_sampleRateList;
  Korva::GUI::Widgets::CButton m_inputSetup;
  Korva::GUI::Widgets::CButton m_outputSetup;
  Korva::GUI::Widgets::CButton m_restart;
  Korva::GUI::Widgets::CButton m_tapTempo;
  std::vector<std::unique_ptr<Korva::GUI::Widgets::CDropDownList>> m_inputMaps;
  std::vector<std::unique_ptr<Korva::GUI::Widgets::CDropDownList>> m_outputMaps;
  using CChannelCommand = Korva::Core::TArgCommandWrapper<Korva::Core::TArgCommand<CGeneralPrefsPane, int>>;
  std::vector<std::unique_ptr<CChannelCommand>> m_inputMapCommands;
  std::vector<std::unique_ptr<CChannelCommand>> m_outputMapCommands;

  Korva::Core::TCommand<CGeneralPrefsPane> m_driverCommand{this, &CGeneralPrefsPane::OnDriverTypeSelected};
  Korva::Core::TCommand<CGeneralPrefsPane> m_deviceCommand{this, &CGeneralPrefsPane::OnDeviceSelected};
  Korva::Core::TCommand<CGeneralPrefsPane> m_configurationCommand{this, &CGeneralPrefsPane::OnConfigurationChanged};
  Korva::Core::TCommand<CGeneralPrefsPane> m_latencyInputsCommand{this, &CGeneralPrefsPane::OnLatencyInputsChanged};
  Korva::Core::TCommand<CGeneralPrefsPane> m_sampleRateCommand{this, &CGeneralPrefsPane::OnSampleRateSelected};
  Korva::Core::TCommand<CGeneralPrefsPane> m_inputSetupCommand{this, &CGeneralPrefsPane::OnInputDeviceSetup};
  Korva::Core::TCommand<CGeneralPrefsPane> m_outputSetupCommand{this, &CGeneralPrefsPane::OnOutputDeviceSetup};
  Korva::Core::TCommand<CGeneralPrefsPane> m_restartCommand{this, &CGeneralPrefsPane::OnRestartEngine};
  Korva::Core::TCommand<CGeneralPrefsPane> m_tapTempoCommand{this, &CGeneralPrefsPane::OnTapTempoSetup};
  Korva::Core::TCommand<CGeneralPrefsPane> m_deviceSettingsListener{this, &CGeneralPrefsPane::OnDeviceSettingsNotified};
  Korva::Core::TCommand<CGeneralPrefsPane> m_deviceSettingsCommand{this, &CGeneralPrefsPane::OnDeviceSettingsChanged};
  // The main thread's loop, not the view's: a device's change is applied
  // while the window is closed too. Pending posts go with the pane.
  Korva::GUI::CMainThreadInvoker m_mainThread;

  // The tap tempo setup, made at its first opening and kept with the pane.
  // The learn source's copy refreshes on the pane's timers. Destroyed in
  // reverse: the dialog with its learner first, then the copy.
  Korva::Audio::Plugin::IConstMIDICCMessage* m_learnSource;
  // Learnt from when no source was given: it never receives anything.
  Korva::Audio::Plugin::CMIDICCMessage m_silentSource;
  Korva::Core::CCapture m_capture;
  std::unique_ptr<Korva::Audio::Plugin::CConstMIDICCMessageTimerProxy> m_learnProxy;
  std::unique_ptr<Korva::Audio::Plugin::CMIDITriggerSetupDialogCommand> m_tapTempoSetup;
};
} // namespace KorvaExt::StandAlonePlugin
