#pragma once

namespace Korva::Audio::IO::TCPIO {

class CNetworkStreamBuffer;

// How an owner (the network audio session) drives a network audio server.
// Main thread, except the buffer, which the owner's audio thread pulls.
class AudioServerInterface
{
public:
  // Starts the server thread and waits until it listens; false when nothing
  // could be bound.
  virtual bool Start() = 0;
  // From now on received messages are processed.
  virtual void EnableStreaming() = 0;
  virtual CNetworkStreamBuffer* GetBuffer() = 0;
  // The buffer while streaming is enabled and the thread runs, else null.
  virtual CNetworkStreamBuffer* GetActiveBuffer() = 0;
  virtual void SetDriftRatio(double ratio) = 0;
  virtual double GetDriftRatio() const = 0;
  virtual void SetDriftCompensation(bool enabled) = 0;
  // 0 fastest to 2 best; clamped.
  virtual void SetResamplerQuality(int quality) = 0;
  // Milliseconds: half the client's round trip, its own delay, its extra
  // delay, its clock offset.
  virtual double GetNetworkDelay() const = 0;
  virtual double GetClientLatency() const = 0;
  virtual double GetClientExtraDelay() const = 0;
  virtual double GetClockOffset() const = 0;
  virtual bool IsClientSynced() const = 0;
  virtual void Stop() = 0;
  virtual ~AudioServerInterface() = default;
};

} // namespace Korva::Audio::IO::TCPIO
