#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

namespace Korva::Audio::VST3Host {
// The private extension our own VST3 plug-ins offer on their component: the
// host announces itself, asks the extension level, and brackets state
// changes of several steps with a lock; the editor passes its scale.
class IVTAExtensionInterface : public Steinberg::FUnknown
{
public:
  enum ESelector : Steinberg::int32
  {
    kGetLevel = 0,       // data: int32 the plug-in fills
    kAnnounceHost = 1,   // data: int32 1
    kLockState = 2,      // no data
    kUnlockState = 3,    // no data
    kSetEditorScale = 4, // data: double
  };
  virtual Steinberg::tresult PLUGIN_API Invoke(Steinberg::int32 selector, void* data, Steinberg::int32* size) = 0;
  static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(IVTAExtensionInterface, 0xB0329C7B, 0xD864426B, 0x84713A66, 0x4E32C530)
} // namespace Korva::Audio::VST3Host
