#pragma once

namespace Korva::Audio::Plugin {
// The thread on which a hosted plug-in's controller may be called, and the
// way to ask for a pass on it from any other thread.
class IThreadUpdateNotifier
{
public:
  // True on the thread where controller updates may be made directly.
  virtual bool IsUpdateThread() const = 0;
  // Asks for one later update pass on that thread; safe from any thread,
  // the audio thread included (no lock, no allocation).
  virtual void RequestUpdate() = 0;
  virtual ~IThreadUpdateNotifier() = default;
};
} // namespace Korva::Audio::Plugin
