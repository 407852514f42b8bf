#pragma once

namespace Korva::Audio::DSP {

class IProcessInfo;

// The argument and result of automatic I/O mapping and of the hosting side's
// audio initialisation.
struct AudioInitSettings
{
  double sampleRate = 0.0;
  int maxBlockSize = 0;
  int inputsCount = -1;
  int outputsCount = -1;
  int inputBusesCount = 0;
  int outputBusesCount = 0;
  // Carried through unchanged by the mapping.
  bool offline = false;
};

// Decides the audio set-up of a plug-in from the one a slot offers.
class IAudioInitConfig
{
public:
  static const char* GetInterfaceId() { return "{A0BE585B-1E48-4115-926B-735420DD2024}"; }
  static const char* GetInterfaceName() { return "IAudioInitConfig"; }

  virtual AudioInitSettings Map(const IProcessInfo& processInfo, const AudioInitSettings& settings) const = 0;
  virtual ~IAudioInitConfig() = default;
};

} // namespace Korva::Audio::DSP
