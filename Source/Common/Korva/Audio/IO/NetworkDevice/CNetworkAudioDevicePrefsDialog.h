#pragma once

#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CProductInfo.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWindowBase.h"

#include <string>

namespace Korva::Audio::IO {

class CNetworkAudioDevice;

// The network device's settings dialog: a window whose whole content is a
// skin built into the program (GetSkinText). Opening copies the device's
// settings into the skin's model (CNetworkDeviceSettingsModel says which);
// the skin marks itself "dirty" on a change, "Cancel" clears the mark, and
// closing the window (by "Ok", "Cancel" or the close box) copies the values
// back and notifies the device's settings event only when the mark is set.
// A skin object that is missing is skipped both ways; a skin that fails to
// load leaves the window without content and changes nothing.
//
// Host sequence: build, create (over the host's window), show, RunModal,
// destroy; Run does all of it. GUI thread only.
class CNetworkAudioDevicePrefsDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  explicit CNetworkAudioDevicePrefsDialog(CNetworkAudioDevice& device);
  CNetworkAudioDevicePrefsDialog(const CNetworkAudioDevicePrefsDialog&) = delete;
  CNetworkAudioDevicePrefsDialog& operator=(const CNetworkAudioDevicePrefsDialog&) = delete;
  ~CNetworkAudioDevicePrefsDialog() override;

  // Shows the dialog modally over parent (none for null), centred, and
  // returns when it has closed and applied what it applies.
  static void Run(CNetworkAudioDevice& device, GUI::IWindow* parent);
  static const char* GetSkinText();

  AppEngine::CGUISkinWidget& GetSkinWidget() { return m_skin; }
  // A number or a text of the skin's model by id; null when missing.
  DataModel::ICaptureParam* FindParam(const char* id);
  DataModel::ICaptureString* FindString(const char* id);

  GUI::IWidgetEventsTarget& GetEventsTarget() override { return *this; }
  // The native window exists: the title, the close action, the skin and
  // the device's settings in it.
  bool OnCreate(const GUI::IWindowCreateEvent& event) override;
  // The window goes: a dirty dialog hands its values to the device.
  void OnDestroy(const GUI::IEvent& event) override;

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  void CopyIntoSkin();
  // The skin's buttons have no window while it loads, so the one marked
  // default becomes this window's here: Return then presses "Ok".
  void AdoptDefaultButton(GUI::IWidget& parent);
  void ClearDirty();
  void CopyBackWhenDirty();
  void OnSkinSizeChanged();
  // Posted, so that the script that asked can finish before the window goes.
  void PostClose();
  void CloseNow();

  CNetworkAudioDevice& m_device;
  DataModel::Objects::CProductInfo m_product;
  Core::TCommand<CNetworkAudioDevicePrefsDialog> m_sizeCommand{this, &CNetworkAudioDevicePrefsDialog::OnSkinSizeChanged};
  AppEngine::CGUISkinWidget m_skin;
  // Copied in: the values are worth reading back.
  bool m_loaded = false;
};

} // namespace Korva::Audio::IO
