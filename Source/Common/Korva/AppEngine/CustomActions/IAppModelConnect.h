#pragma once

namespace Korva::GUI {
class IWidget;
} // namespace Korva::GUI

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine {
class IFileDropHandlers;

// What an action's Connect is handed: the model's objects by identifier and
// the services of the model's thread. Used on that thread only.
class IAppModelConnect
{
public:
  // The object of that identifier, or null.
  virtual Runtime::IDynamicObject* GetObject(const char* id) = 0;
  // Work done on other threads comes back to the model through it.
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  // Timers that poll run on the model's thread through it.
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  // Where an action that takes the files dropped on one of its objects
  // says so; null for a model whose skin drops nothing (the default).
  virtual IFileDropHandlers* GetFileDropHandlers() { return nullptr; }
  virtual ~IAppModelConnect() = default;
};

class IAppGuiNotifier;

// What a custom widget's Connect is handed: the same, the widget, and the
// notifier of the light widget that hosts it (null outside a skin).
class IAppGuiConnect : public virtual IAppModelConnect
{
public:
  virtual GUI::IWidget* GetWidget() = 0;
  virtual IAppGuiNotifier* GetNotifier() = 0;
};
} // namespace Korva::AppEngine
