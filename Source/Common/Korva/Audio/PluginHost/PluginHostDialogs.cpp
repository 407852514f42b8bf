/*
 * Keeps one shared dialogs pointer in an atomic, null until set, so threads can replace and read
 * it without locking.
 */
#include "Korva/Audio/PluginHost/IPluginHostDialogs.h"

#include <atomic>

namespace Korva::Audio::PluginHost {

namespace {
std::atomic<IPluginHostDialogs*> s_dialogs{nullptr};
} // namespace

void SetPluginHostDialogs(IPluginHostDialogs* dialogs)
{
  s_dialogs.store(dialogs);
}

IPluginHostDialogs* GetPluginHostDialogs()
{
  return s_dialogs.load();
}

} // namespace Korva::Audio::PluginHost
