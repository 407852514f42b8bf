/*
 * Installs itself as the plug-in host's dialogs for its lifetime and also serves as their
 * main-thread invoker. Dialog calls are appended to public vectors at once, whereas commands given
 * to InvokeAsync wait in m_posted until RunMainThread takes them. Construct it on the thread that
 * will call RunMainThread, because IsCurrentThread compares with the constructing thread.
 */
#pragma once

#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Testing {

// The hosting core's dialogs as a test sees them: every call is recorded
// with the thread it came on, the choice dialog answers a scripted index,
// and the main thread is the thread that runs RunMainThread (the test's).
class CRecordingPluginHostDialogs : public Audio::PluginHost::IPluginHostDialogs, public System::IThreadInvoker
{
public:
  struct SChoice
  {
    std::string title;
    std::string text;
    std::vector<std::string> items;
  };
  struct SAlert
  {
    std::string title;
    std::string message;
  };
  struct SReport
  {
    std::string title;
    std::string header;
    std::vector<std::string> lines;
    std::thread::id thread;
  };

  CRecordingPluginHostDialogs() { Audio::PluginHost::SetPluginHostDialogs(this); }
  ~CRecordingPluginHostDialogs() override
  {
    // Leftover commands run while the dialogs are still installed, so a dialog one of them shows
    // is still recorded, and owned commands get deleted.
    RunMainThread();
    Audio::PluginHost::SetPluginHostDialogs(nullptr);
  }

  int RunChoiceDialog(void*, const char* title, const char* text, const std::vector<std::string>& items) override
  {
    choices.push_back({title, text, items});
    return choiceAnswer;
  }
  void ShowCriticalAlert(const char* title, const char* message) override { alerts.push_back({title, message}); }
  void ShowReport(const char* title, const char* header, const std::vector<std::string>& lines) override
  {
    reports.push_back({title, header, lines, std::this_thread::get_id()});
  }
  System::IThreadInvoker& GetMainThreadInvoker() override { return *this; }

  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override
  {
    // Runs at once on the calling thread, past the queue, so it can overtake commands posted
    // earlier.
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back({command, deleteAfter});
    return true;
  }
  bool IsCurrentThread() override { return std::this_thread::get_id() == m_mainThread; }

  // Runs what was posted to the main thread; answers how many commands ran.
  int RunMainThread()
  {
    int ran = 0;
    for (;;)
    {
      SPosted posted;
      {
        // Held only for the removal: a command may post another while it executes, which would
        // deadlock on this non-recursive mutex if it were still locked. The new command runs in
        // the same call, so two posted commands, the first of which posts a third, give 3.
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_posted.empty())
          return ran;
        posted = m_posted.front();
        m_posted.pop_front();
      }
      posted.command->Execute();
      if (posted.deleteAfter)
        delete posted.command;
      ++ran;
    }
  }

  int choiceAnswer = -1;
  std::vector<SChoice> choices;
  std::vector<SAlert> alerts;
  std::vector<SReport> reports;

private:
  struct SPosted
  {
    Core::ICommand* command = nullptr;
    bool deleteAfter = false;
  };
  std::mutex m_lock;
  std::deque<SPosted> m_posted;
  std::thread::id m_mainThread = std::this_thread::get_id();
};

} // namespace Korva::Testing
