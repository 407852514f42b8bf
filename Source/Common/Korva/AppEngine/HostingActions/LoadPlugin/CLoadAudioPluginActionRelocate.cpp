// The load-plug-in action's "Relocate...": a missing plug-in pointed at the
// file it moved to, the cell's value keeping its state and the cell its
// mappings, bypass, name and colour.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IRelocatablePluginValue.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"

#include <memory>
#include <string>

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::IRelocatablePluginValue;

// Lets the user point the cell's plug-in value at another file, on values that offer
// IRelocatablePluginValue. RelocatePlugin works on a clone: the dialog comes back after each file
// the clone refuses, and the cell gets the clone only once a file was taken. A cancelled dialog
// therefore leaves the cell as it was.
IRelocatablePluginValue* RelocatableOf(DataModel::Objects::IDynamicPropertyValue& value)
{
  return static_cast<IRelocatablePluginValue*>(value.GetInterface(IRelocatablePluginValue::GetInterfaceId()));
}

} // namespace

bool CLoadAudioPluginAction::CanRelocate() const
{
  return m_cell != nullptr && GetCellValue() != nullptr &&
         m_cell->GetValue().GetInterface(IRelocatablePluginValue::GetInterfaceId()) != nullptr;
}

bool CLoadAudioPluginAction::RelocatePlugin()
{
  if (!CanRelocate())
    return false;
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_cell->GetValue().Clone());
  // Both interface pointers belong to the clone and are valid only as long as it lives.
  IRelocatablePluginValue* relocatable = copy != nullptr ? RelocatableOf(*copy) : nullptr;
  const auto* plugin = copy != nullptr ? static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
                                             copy->GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()))
                                       : nullptr;
  if (relocatable == nullptr || plugin == nullptr)
    return false;
  const std::string name = std::string(plugin->GetPluginName()) + " (64-bit)";
  const std::string kind = relocatable->GetFormatKind();
  const bool vst3 = kind == "VST3";
  GUIActions::IDialogFactory& dialogs = m_dialogs != nullptr ? *m_dialogs : GUIActions::GetToolkitDialogs();
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = dialogs.CreateFileDialog(false);
  if (dialog == nullptr)
    return false;
  dialog->SetTitle(("Locate " + name).c_str());
  // Anything but "VST3" starts in the VST folder, which is the first entry of the configured paths
  // when there are any.
  dialog->SetInitialDirectory(vst3 ? GetDefaultPluginFolder("VST3").c_str() : GetVSTFolder().c_str());
  dialog->SetFileTypes((kind + " Plug-In (64-bit)").c_str(), vst3 ? "*.vst3" : "*.so;*.vst");
  for (;;)
  {
    char* chosen = nullptr;
    const bool ok = dialog->Run(chosen) && chosen != nullptr;
    // Takes over the buffer from Run in each round, so it is freed on a cancel and on a refused
    // file too.
    const std::unique_ptr<char[]> path(chosen);
    if (!ok)
      return false;
    // The only ways out of the loop are a file the clone accepts and a cancel.
    if (relocatable->RelocateTo(path.get()))
      break;
    Alert("Error Relocating the Plug-In",
          "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.");
  }
  // Set directly and not through InstallCellValue, which would switch the bypass off and reset the
  // cell's decorations.
  m_cell->BeginCapture();
  m_cell->SetValue(*copy);
  m_cell->EndCapture();
  return true;
}

} // namespace Korva::AppEngine::HostingActions
