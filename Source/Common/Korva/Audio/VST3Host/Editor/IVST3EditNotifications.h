#pragma once

namespace Korva::Audio::VST3Host {
// What the plug-in adapter hears of a hosted VST3 controller's reports
// through the component handler: edit gestures (nested, also the group
// edits), changes of the plug-in's state and of its latency. Called on
// whatever thread the plug-in reports on.
class IVST3EditNotifications
{
public:
  virtual void BeginEdit() = 0;
  virtual void EndEdit() = 0;
  virtual void NotifyChanged() = 0;
  // restartComponent with kLatencyChanged: the latency is to be read again.
  virtual void NotifyLatencyChanged() = 0;

protected:
  ~IVST3EditNotifications() = default;
};
} // namespace Korva::Audio::VST3Host
