#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"

#include <memory>
#include <vector>

namespace Korva::DataModel {
class IObjectStateLock;
} // namespace Korva::DataModel

namespace Korva::DataModel::Objects {
class CCustomPropertyDelayLoadHandler;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::Plugin {

class IModelObjectProvider;

// What one read of a plug-in's custom properties does with each row: a
// value created for it is prepared with the model and the audio set-up of
// the moment (Execute), the value whose state the read replaces stays
// locked (LockRow) until the plug-in's last state change ends, and a value
// still loading is watched by the row's delay-load handler.
//
// The handlers and the row locks belong to the plug-in and outlive the
// read; the row locks are the plug-in's state lock's, which the read holds
// (this reference to them cannot name that lock for the analysis).
class CCustomPropertyValuePostCreateCallback : public Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>
{
public:
  using CHandlers = std::vector<std::unique_ptr<DataModel::Objects::CCustomPropertyDelayLoadHandler>>;
  using CRowLocks = std::vector<DataModel::IObjectStateLock*>;

  CCustomPropertyValuePostCreateCallback(IModelObjectProvider* provider, const DSP::AudioInitSettings& audio,
                                         CHandlers& handlers, CRowLocks& rowLocks)
      : m_provider(provider), m_audio(audio), m_handlers(handlers), m_rowLocks(rowLocks)
  {}

  // The info of the row read next (it must outlive the read).
  void SetInfo(const DataModel::Objects::IConstCustomPropertyInfo* info) { m_info = info; }
  void OnValueCreated(DataModel::Objects::IDynamicPropertyValue* value);
  void Execute(DataModel::Objects::IDynamicPropertyValue* value) override { OnValueCreated(value); }
  void ConnectDelayLoad(int row, DataModel::Objects::IDynamicPropertyValue* value);
  // Locks value's state when it offers a state lock and keeps it for the
  // row, unlocking what the row kept before. The value must live until
  // the row is unlocked.
  // A row's value lock is kept from LockRow to UnlockRow (not analysed).
  void LockRow(int row, DataModel::Objects::IDynamicPropertyValue* value) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void UnlockRow(int row) KORVA_NO_THREAD_SAFETY_ANALYSIS;

private:
  bool IsRow(int row, size_t count) const { return row >= 0 && static_cast<size_t>(row) < count; }

  IModelObjectProvider* m_provider;
  DSP::AudioInitSettings m_audio;
  const DataModel::Objects::IConstCustomPropertyInfo* m_info = nullptr;
  CHandlers& m_handlers;
  CRowLocks& m_rowLocks;
};

} // namespace Korva::Audio::Plugin
