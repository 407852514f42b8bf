#pragma once

#include "Korva/Core/Values/IEnable.h"

namespace Korva::AppEngine {
class ISkinModel;
} // namespace Korva::AppEngine

namespace Korva::Core {
class CCharString;
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Serialization {
class IReadDataStream;
class IWriteDataStream;
} // namespace Korva::Serialization

namespace Korva::Audio::Plugin {

// The models a plug-in carries besides its skin: its own instance model, the
// model shared by every instance of the module and the global model whose
// values persist in the user's preferences. Enabled means the instance model
// runs (always true without one). Any getter answers null for a model that
// is not loaded.
class IAudioPluginModel : public virtual Core::IEnable
{
public:
  ~IAudioPluginModel() override = default;

  virtual const AppEngine::ISkinModel* GetModel() const = 0;
  virtual AppEngine::ISkinModel* GetModel() = 0;
  virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
  virtual AppEngine::ISkinModel* GetSharedModel() = 0;
  virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
  virtual AppEngine::ISkinModel* GetGlobalModel() = 0;

  // Fires when a persistent value of the instance or the shared model changes.
  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  // Fires when a value of the instance or the shared model that takes part in
  // undo changes.
  virtual Core::IEventProvider& GetUndoableChangeEvent() = 0;

  // The instance model's state; both always succeed.
  virtual bool SerializeTo(Serialization::IWriteDataStream& stream) const = 0;
  virtual bool DeSerializeFrom(const Serialization::IReadDataStream& stream) = 0;

  // The model files of the plug-in's data paths; "" without data paths.
  virtual void GetModelFilePath(Core::CCharString& path) const = 0;
  virtual void GetSharedModelFilePath(Core::CCharString& path) const = 0;
  virtual void GetGlobalModelFilePath(Core::CCharString& path) const = 0;
};

} // namespace Korva::Audio::Plugin
