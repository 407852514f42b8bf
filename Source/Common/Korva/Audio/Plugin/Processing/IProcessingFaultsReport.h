#pragma once

namespace Korva::Audio::Plugin {

// A core whose blocks survive faults of the parts they run (a hosted
// plug-in that threw out of its processing) notes them where they happen,
// without allocating or locking, and has a thread outside the blocks (the
// plug-in's timer) tell them to the message log.
class IProcessingFaultsReport
{
public:
  // Writes one line to the process's message log (System::AddThreadLogMessage)
  // for each fault noted since the last call. Not the audio thread; one
  // thread at a time.
  virtual void ReportProcessingFaults() = 0;

protected:
  ~IProcessingFaultsReport() = default;
};

} // namespace Korva::Audio::Plugin
