#pragma once

#include "Korva/System/Invokers/ITimerProvider.h"

#include <unordered_map>

namespace Korva::Platform::NativeGUI {
class CRunLoop;
}

namespace Korva::GUI {

// Periodic commands on one run loop's thread, one timer per command, firing
// in every mode of the loop (so they keep going while a modal window or
// alert runs and while a gesture is tracked). Native widgets and windows
// embed one and attach it to the loop of the thread that made their native
// object (SetRunLoop), detaching it when the object goes; timers added
// meanwhile keep their time and are scheduled by the next attach. Used on
// the thread of the loop it is attached to; it never owns the commands.
class CNativeTimerProvider : public virtual System::ITimerProvider
{
public:
  explicit CNativeTimerProvider(Platform::NativeGUI::CRunLoop* loop = nullptr);
  CNativeTimerProvider(const CNativeTimerProvider&) = delete;
  CNativeTimerProvider& operator=(const CNativeTimerProvider&) = delete;
  // Unschedules every timer; the commands stay.
  ~CNativeTimerProvider() override;

  // The first run comes one period after the call; a second call for the
  // same command replaces its timer. A period of 0 fires once.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  // deleteIt deletes the command also when it had no timer.
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override;

  void SetRunLoop(Platform::NativeGUI::CRunLoop* loop);
  Platform::NativeGUI::CRunLoop* GetRunLoop() const { return m_loop; }
  int GetTimerCount() const { return static_cast<int>(m_timers.size()); }

private:
  struct STimer
  {
    double fireAtMs = 0;
    double intervalMs = 0;
    // Its timer in the attached loop; 0 while detached.
    uint64_t loopTimer = 0;
    // A one-shot timer that has fired stays recorded but is not scheduled again.
    bool spent = false;
  };

  void Schedule(Core::ICommand* command, STimer& timer);
  void Unschedule(STimer& timer);

  Platform::NativeGUI::CRunLoop* m_loop;
  std::unordered_map<Core::ICommand*, STimer> m_timers;
};

} // namespace Korva::GUI
