#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Locks/SharedMutex.h"

#include <atomic>
#include <memory>

namespace Korva::Core {
class ILock;
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Audio::PluginHost {

// What one macro shows of the hosted parameter that lends it its text, unit
// and positions: the macro's reference mapping. Written by the host macro
// filter's worker under the writer side of the record's lock; read by the
// macro's converters and metadata on any thread under the reader side
// (lock).
struct PluginParamData
{
  using CParams = Containers::IConstVector<Plugin::IAudioProcessor::CParam>;

  // The reader side of the record's lock; null: no locking.
  Core::ILock* lock = nullptr;
  // Notified when the reference parameter or its display changes; may be
  // null.
  Core::IEventProvider* displayChangedEvent = nullptr;
  // The (recursive) lock of displayChangedEvent: providers that re-broadcast
  // it share it, so that their listeners may come and go on any thread while
  // it notifies. Null with the event.
  Core::ILock* displayChangedLock = nullptr;
  int paramIndex = -1;
  // The hosted plug-in's parameters, borrowed: the worker keeps the plug-in
  // value that owns them for as long as they are here.
  const CParams* params = nullptr;
  double min = 0.0;
  double max = 0.0;
  int curve = 0;

  // params is set and paramIndex is one of its indexes.
  bool IsValid() const;
  // The description of the reference parameter; call only when valid.
  const DataModel::Objects::IConstParamInfo& GetHostedInfo() const;
};

// The shared item of a record, counted from any thread: the filter holds one
// reference and every converter and metadata object of the macro another.
using PluginParamDataItem = Core::IRefCountItem<PluginParamData&>;

// The record with its lock, its event and its subscription to the reference
// parameter's metadata. Only the filter's worker (and its owner's
// destruction) subscribes, unsubscribes and writes.
class PluginParamDataImpl
{
public:
  // notify (not owned) runs when the reference parameter's display changes,
  // on whatever thread the plug-in reports it.
  explicit PluginParamDataImpl(Core::ICommand* notify);
  PluginParamDataImpl(const PluginParamDataImpl&) = delete;
  PluginParamDataImpl& operator=(const PluginParamDataImpl&) = delete;
  ~PluginParamDataImpl();

  PluginParamData& GetData() { return m_data; }
  const PluginParamData& GetData() const { return m_data; }

  // Writes the five fields under the writer lock; answers whether anything
  // differed. Re-subscribes when the parameter changed, and notifies the
  // display event in either case of a change.
  bool Assign(const PluginParamData::CParams* params, int paramIndex, double min, double max, int curve);
  // Drops the reference parameter (no parameters, index 0) under the writer
  // lock, as at destruction.
  void Clear();
  // Notifies the display event when the reference parameter's display
  // changed since the last call.
  void NotifyIfChanged();

private:
  void Subscribe();
  void Unsubscribe();
  void OnParameterDisplayChanged();

  PluginParamData m_data;
  System::SharedMutex m_mutex;
  System::CEventProviderLock m_displayChangedLock;
  Core::CEventProvider m_displayChanged{&m_displayChangedLock};
  Core::TCommand<PluginParamDataImpl> m_listener{this, &PluginParamDataImpl::OnParameterDisplayChanged};
  std::atomic<int> m_changed{0};
  // The reference parameter's metadata items listened to; null when not.
  void* m_displayChangedItem = nullptr;
  void* m_positionsCountItem = nullptr;
  void* m_unitItem = nullptr;
  Core::ICommand* m_notify;
};

// The holder inside the counted item: owns the record.
class PluginParamDataHolder
{
public:
  explicit PluginParamDataHolder(PluginParamDataImpl* impl) : m_impl(impl) {}
  PluginParamData* Get() const { return &m_impl->GetData(); }

private:
  std::unique_ptr<PluginParamDataImpl> m_impl;
};

using PluginParamDataRecord = Core::MTRefCountItem<PluginParamData&, PluginParamDataHolder>;

// Holds the reader side of a record's lock for one scope (nothing when the
// record has none).
class CPluginParamReadGuard
{
public:
  // Whether the record has a lock is known only at run time.
  explicit CPluginParamReadGuard(const PluginParamData& data) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  CPluginParamReadGuard(const CPluginParamReadGuard&) = delete;
  CPluginParamReadGuard& operator=(const CPluginParamReadGuard&) = delete;
  ~CPluginParamReadGuard() KORVA_NO_THREAD_SAFETY_ANALYSIS;

private:
  Core::ILock* m_lock;
};

} // namespace Korva::Audio::PluginHost
