#pragma once

namespace Korva::Runtime {
class IConstDynamicObjectsDictionary;
} // namespace Korva::Runtime

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::Audio::Plugin {

// What a loaded model offers to the custom-property values it initialises:
// the objects they may reach by name and the thread those objects live on.
// Either may be null while the model is not loaded.
class IModelObjectProvider
{
public:
  virtual Runtime::IConstDynamicObjectsDictionary* GetNamedObjects() = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;

protected:
  ~IModelObjectProvider() = default;
};

} // namespace Korva::Audio::Plugin
