#include "Korva/Audio/PluginHost/Loaders/CMissingPluginsReporter.h"

#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Processes/CModuleInfo.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::PluginHost {

namespace {

std::string ModuleTitle()
{
  const System::CModuleInfo module(reinterpret_cast<const void*>(&ModuleTitle));
  std::string name = module.GetFileName();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0)
    name.resize(dot);
  return name + " Missing Plug-Ins Report";
}

} // namespace

CMissingPluginsReporter& CMissingPluginsReporter::Get()
{
  static CMissingPluginsReporter reporter(ModuleTitle());
  return reporter;
}

CMissingPluginsReporter::CMissingPluginsReporter(std::string title) : m_title(std::move(title)) {}

void CMissingPluginsReporter::AddEntry(const char* text)
{
  IPluginHostDialogs* dialogs = GetPluginHostDialogs();
  {
    const Core::CScopedLock guard(&m_lock);
    // Without windows the lines wait for them, up to a bound: stored data
    // may name any number of plug-ins.
    if (dialogs == nullptr && m_entries.size() >= kMaxWaitingEntries)
      return;
    m_entries.emplace_back(text != nullptr ? text : "");
    if (dialogs == nullptr)
      return;
    ++m_pendingPosts;
  }
  // Outside the lock: the main thread may be running Execute, which takes
  // it.
  (void)dialogs->GetMainThreadInvoker().InvokeAsync(this, /*deleteAfter=*/false);
}

void CMissingPluginsReporter::OnDialogsChanged()
{
  IPluginHostDialogs* dialogs = GetPluginHostDialogs();
  {
    const Core::CScopedLock guard(&m_lock);
    // A post the old dialogs never ran would otherwise keep every later
    // burst from showing.
    m_pendingPosts = 0;
    if (dialogs == nullptr || m_entries.empty())
      return;
    ++m_pendingPosts;
  }
  (void)dialogs->GetMainThreadInvoker().InvokeAsync(this, /*deleteAfter=*/false);
}

void CMissingPluginsReporter::Execute()
{
  IPluginHostDialogs* dialogs = GetPluginHostDialogs();
  std::vector<std::string> lines;
  {
    const Core::CScopedLock guard(&m_lock);
    // Below zero only for a post the old dialogs still ran after a change.
    m_pendingPosts = m_pendingPosts > 0 ? m_pendingPosts - 1 : 0;
    if (m_pendingPosts > 0 || m_entries.empty() || dialogs == nullptr)
      return;
    lines.swap(m_entries);
  }
  std::sort(lines.begin(), lines.end(),
            [](const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  dialogs->ShowReport(m_title.c_str(), GetHeader(), lines);
}

} // namespace Korva::Audio::PluginHost
