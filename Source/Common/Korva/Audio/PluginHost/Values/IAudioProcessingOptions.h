#pragma once

namespace Korva::Audio::PluginHost {

// How the grid treats a hosted plug-in's tail and latency: an infinite tail
// keeps the plug-in running through silence, a latency of 0 or more replaces
// the one the plug-in reports (-1: none).
class IAudioProcessingOptions
{
public:
  static const char* GetInterfaceId() { return "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}"; }
  static const char* GetInterfaceName() { return "IAudioProcessingOptions"; }

  virtual void SetInfiniteTail(bool infinite) = 0;
  virtual bool HasInfiniteTail() const = 0;
  virtual void SetLatency(int samples) = 0;
  virtual int GetLatency() const = 0;

protected:
  ~IAudioProcessingOptions() = default;
};

} // namespace Korva::Audio::PluginHost
