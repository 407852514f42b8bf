#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"

#include "Korva/Audio/PluginHost/Loaders/CMissingPluginsReporter.h"

#include <atomic>

namespace Korva::Audio::PluginHost {

namespace {
std::atomic<IPluginHostDialogs*> s_dialogs{nullptr};
} // namespace

void SetPluginHostDialogs(IPluginHostDialogs* dialogs)
{
  s_dialogs.store(dialogs);
  // Reports made before there were windows show now.
  CMissingPluginsReporter::Get().OnDialogsChanged();
}

IPluginHostDialogs* GetPluginHostDialogs()
{
  return s_dialogs.load();
}

} // namespace Korva::Audio::PluginHost
