#pragma once

#include "Korva/Core/Lifetime/IDestroy.h"

#include <memory>

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::CoreUtilities {
class CCallbackHelper;
} // namespace Korva::CoreUtilities

namespace Korva::Runtime {
class IClonableNamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::Core {
class IValueChangedEventProvider;
} // namespace Korva::Core

namespace Korva::AppEngine {
// Ties a model's change command and undo command to every value of an
// object's metadata, and of the metadata of those values, however deep: the
// change command to the values the persistency policy keeps in the saved
// state, the undo command to those it keeps in the context "Undo". The
// relays of the values are asked for with invoker, so a metadata that makes
// thread-safe relays delivers the changes on the model's thread.
//
// Answers the head of a chain that undoes every tie when it is deleted, or
// null when nothing was tied (no metadata, no command, no value). The model
// keeps it while the object is persistent.
Core::IDestroy* ConnectMetadataChangeHooks(System::IThreadInvoker* invoker,
                                           const Runtime::IClonableNamedObjectsFactory* metadata,
                                           Core::ICommand* changeCommand, Core::ICommand* undoCommand);

// The hooks of one metadata value, a link of the chain.
class MetadataHelperCallback : public virtual Core::IDestroy
{
public:
  explicit MetadataHelperCallback(const Runtime::IClonableNamedObjectsFactory* metadata);
  MetadataHelperCallback(const MetadataHelperCallback&) = delete;
  MetadataHelperCallback& operator=(const MetadataHelperCallback&) = delete;
  // Unregisters the commands, hands the relay back to the metadata, then
  // deletes the nested chain and the rest of this chain (without recursion
  // along the chain, however long).
  ~MetadataHelperCallback() override;

  // Takes the relay, which the metadata made (handed back on deletion).
  void SetRelay(Core::IValueChangedEventProvider* relay);
  void RegisterChange(Core::ICommand* command);
  void RegisterUndo(Core::ICommand* command);
  void SetNested(Core::IDestroy* nested) { m_nested.reset(nested); }
  void SetNext(std::unique_ptr<MetadataHelperCallback> next) { m_next = std::move(next); }
  MetadataHelperCallback* GetNext() const { return m_next.get(); }
  bool IsEmpty() const { return m_relay == nullptr && m_nested == nullptr; }

private:
  const Runtime::IClonableNamedObjectsFactory* m_metadata; // where the relay goes back
  Core::IValueChangedEventProvider* m_relay = nullptr;
  std::unique_ptr<CoreUtilities::CCallbackHelper> m_undo;
  std::unique_ptr<CoreUtilities::CCallbackHelper> m_change;
  std::unique_ptr<Core::IDestroy> m_nested;
  std::unique_ptr<MetadataHelperCallback> m_next;
};
} // namespace Korva::AppEngine
