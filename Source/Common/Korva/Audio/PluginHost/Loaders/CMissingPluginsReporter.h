#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {

// The missing plug-ins report of the process: lines gathered from any
// thread, shown on the main thread. Each AddEntry posts the reporter to the
// main thread; only the last of several posts (pending) fills the window,
// so a burst of reports (a preset naming several missing plug-ins) shows
// once, each line once, in byte order. No window is made or touched on the
// reporting thread.
class CMissingPluginsReporter : public Core::ICommand
{
public:
  // The one of the process, made on first use.
  static CMissingPluginsReporter& Get();

  // title: the module's file name without extension followed by
  // " Missing Plug-Ins Report".
  explicit CMissingPluginsReporter(std::string title);
  CMissingPluginsReporter(const CMissingPluginsReporter&) = delete;
  CMissingPluginsReporter& operator=(const CMissingPluginsReporter&) = delete;
  ~CMissingPluginsReporter() override = default;

  void AddEntry(const char* text);
  // The dialogs were replaced (or removed): the posts made to the old ones'
  // thread are forgotten, as their invoker dropped them, and the lines that
  // wait are posted to the new ones, when there are any.
  void OnDialogsChanged();
  // On the main thread.
  void Execute() override;

  const std::string& GetTitle() const { return m_title; }
  static constexpr size_t kMaxWaitingEntries = 1024;

  static const char* GetHeader() { return "Some plug-ins are missing and could not be loaded:"; }

private:
  const std::string m_title;
  System::CCriticalSection m_lock;
  int m_pendingPosts KORVA_GUARDED_BY(m_lock) = 0;
  std::vector<std::string> m_entries KORVA_GUARDED_BY(m_lock);
};

} // namespace Korva::Audio::PluginHost
