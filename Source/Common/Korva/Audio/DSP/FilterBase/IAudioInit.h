#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"

namespace Korva::Audio::DSP {

// A value that prepares itself for the audio set-up of the plug-in holding
// it (a hosted plug-in initialises its processor). Never called on the
// audio thread.
class IAudioInit
{
public:
  static const char* GetInterfaceId() { return "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}"; }
  static const char* GetInterfaceName() { return "IAudioInit"; }

  virtual void InitAudio(const AudioInitSettings& settings) = 0;

protected:
  ~IAudioInit() = default;
};

} // namespace Korva::Audio::DSP
