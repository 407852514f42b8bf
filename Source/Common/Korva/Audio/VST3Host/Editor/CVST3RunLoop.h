#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Platform/NativeGUI/RunLoop/RunLoopTypes.h"

#include <memory>
#include <vector>

namespace Korva::Platform::NativeGUI {
class CRunLoop;
} // namespace Korva::Platform::NativeGUI

namespace Korva::Audio::VST3Host {
// The run loop a Linux VST3 editor asks its frame for (Linux::IRunLoop),
// served by the GUI thread's loop: each registered descriptor becomes a
// source of the loop whose handler runs when the descriptor is readable,
// each timer a timer of the loop. The handlers are held (counted) while
// registered; Clear lets go of all of them, as the view's frame goes.
//
// The frame owns it (a member): the counts a plug-in takes are answered but
// decide nothing, because JUCE's wrapper queries it from the frame and
// never releases it, which would keep a counted object forever.
//
// Threads: the GUI thread only, the thread of the loop and of the editor's
// calls; no lock.
class CVST3RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
  // loop: the GUI thread's by default; it must outlive the registrations.
  explicit CVST3RunLoop(Platform::NativeGUI::CRunLoop* loop = nullptr);
  ~CVST3RunLoop();
  CVST3RunLoop(const CVST3RunLoop&) = delete;
  CVST3RunLoop& operator=(const CVST3RunLoop&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  void Clear();
  int GetEventHandlerCount() const { return static_cast<int>(m_sources.size()); }
  int GetTimerCount() const { return static_cast<int>(m_timers.size()); }

private:
  class CDescriptorSource;
  struct STimer
  {
    TVST3Ptr<Steinberg::Linux::ITimerHandler> handler;
    Platform::NativeGUI::RunLoopTimerId id = 0;
  };

  Platform::NativeGUI::CRunLoop& m_loop;
  std::vector<std::unique_ptr<CDescriptorSource>> m_sources;
  std::vector<STimer> m_timers;
};
} // namespace Korva::Audio::VST3Host
