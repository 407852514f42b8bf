#pragma once

#include "Korva/AppEngine/PluginEditor/Settings/CGeneralSettingsPane.h"
#include "Korva/AppEngine/PluginEditor/Settings/CMIDICCSettingsPane.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CTabWidget.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {

// The modal window in which the user edits the plug-in's settings: the skin
// and the output refresh rate on "General", the MIDI CC bindings of the
// input and output parameters on "Control Input" and "Control Output"
// (split into pages when there are many). The widgets edit the values the
// caller hands in at once; the caller hands in copies and keeps them only
// when Run returns true ("Ok"). "Cancel", Escape and the close box return
// false. The selected tab is the dialog's own state (SerializeTo,
// DeSerializeFrom), kept by the caller between openings. GUI thread only.
class CPluginSettingsDialog : public GUI::CWindow, public virtual Serialization::ISerializable
{
public:
  static constexpr int kBaseWidth = 730;
  static constexpr int kBaseHeight = 600;

  // Everything given stays the caller's and must outlive the dialog; the
  // optional values may be null, which leaves out the rows that edit them.
  CPluginSettingsDialog(IConstMIDICCMessage& learnSource, DataModel::CCaptureText& skinPath,
                        CMIDICCSettingsPane::CParams& inputParams, CMIDICCSettingsPane::CSettings& inputSettings,
                        CMIDICCSettingsPane::CParams& outputParams, CMIDICCSettingsPane::CSettings& outputSettings,
                        Core::TIValue<double>* refreshRate, Core::TIValue<bool>* useGlobalSkin,
                        Core::TIValue<bool>* useGlobalInputs, Core::TIValue<bool>* useGlobalOutputs,
                        Core::TIValue<bool>* sendMIDIEvents);
  ~CPluginSettingsDialog() override;

  // Before the window is made.
  void SetSkinSelectionEnabled(bool enabled) { m_general.SetSkinSelectionEnabled(enabled); }
  // Makes the window (a child of parent, which may be null), titled and
  // centred on the screen; false when no window could be made.
  bool Open(Platform::NativeGUI::INativeWindow* parent, const char* title);
  // The tab to show, counting "General" as tab 0 even when it is absent; a
  // negative index does nothing.
  void SelectInitialTab(int index);
  // Runs the window modally (making it first when needed); true when "Ok"
  // closed it.
  bool Run();

  // "v" = 0 and "tab" = the selected tab.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The parts, for the editor and tests.
  GUI::Widgets::CTabWidget& GetTabs() { return m_tabs; }
  const std::vector<std::string>& GetTabLabels() const { return m_tabLabels; }
  CGeneralSettingsPane& GetGeneralPane() { return m_general; }
  int GetInputPageCount() const { return static_cast<int>(m_inputPages.size()); }
  int GetOutputPageCount() const { return static_cast<int>(m_outputPages.size()); }
  CMIDICCSettingsPane& GetInputPage(int page) { return *m_inputPages[static_cast<size_t>(page)]; }
  CMIDICCSettingsPane& GetOutputPage(int page) { return *m_outputPages[static_cast<size_t>(page)]; }
  GUI::Widgets::CButton& GetOkButton() { return m_ok; }
  GUI::Widgets::CButton& GetCancelButton() { return m_cancel; }
  bool IsAccepted() const { return m_accepted; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;
  void OnNativeDestroy() override;

private:
  bool BuildContent();
  void DestroyContent();
  void ApplyRequestedTab();
  void OnOk();
  void OnCancel();
  void FocusButton(GUI::Widgets::CButton& button);

  GUI::Widgets::CTabWidget m_tabs;
  CGeneralSettingsPane m_general;
  std::vector<std::unique_ptr<CMIDICCSettingsPane>> m_inputPages;
  std::vector<std::unique_ptr<CMIDICCSettingsPane>> m_outputPages;
  GUI::Widgets::CButton m_ok;
  GUI::Widgets::CButton m_cancel;
  Core::TCommand<CPluginSettingsDialog> m_okCommand{this, &CPluginSettingsDialog::OnOk};
  Core::TCommand<CPluginSettingsDialog> m_cancelCommand{this, &CPluginSettingsDialog::OnCancel};
  std::unique_ptr<GUI::CWidget> m_content;
  std::vector<std::string> m_tabLabels;
  // The tab asked for before the tabs exist (-1: none).
  int m_requestedTab = -1;
  bool m_accepted = false;
};

} // namespace Korva::Audio::Plugin
