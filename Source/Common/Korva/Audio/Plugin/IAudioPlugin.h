#pragma once

#include "Korva/Serialization/ISerializable.h"

namespace Korva::Core {
class IEventProvider;
class ILock;
} // namespace Korva::Core

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class IAudioProcessor;

// A plug-in as a whole: its state document, its processor and the lock under
// which a caller changes its state in several steps.
class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
  virtual const DSP::IConstFilterProductInfo& GetProductInfo() const = 0;
  virtual const char* GetTypeName() const = 0;
  virtual IAudioProcessor& GetAudioProcessor() = 0;
  // Nested: the first Lock suspends the plug-in's own state changes.
  virtual Core::ILock& GetStateLock() = 0;
  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  ~IAudioPlugin() override = default;
};
} // namespace Korva::Audio::Plugin
