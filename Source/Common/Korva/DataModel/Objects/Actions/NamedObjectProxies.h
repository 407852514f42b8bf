#pragma once

#include <atomic>
#include <memory>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

// The small proxies the multi-thread factory makes besides the capture
// objects: every call that reaches the model runs on the source thread while
// the caller waits; notifications reach the notify thread through a gate that
// the proxy's destructor shuts.
namespace Korva::DataModel::Objects::Detail {
class CValueSerializeProxy : public virtual Serialization::IValueSerialize
{
public:
  CValueSerializeProxy(const Serialization::IValueSerialize& target, System::IThreadInvoker& sourceInvoker);
  // The factory's form; calls are synchronous, so there is nothing to notify.
  CValueSerializeProxy(const Serialization::IValueSerialize& target, System::IThreadInvoker*,
                       System::IThreadInvoker& sourceInvoker)
      : CValueSerializeProxy(target, sourceInvoker)
  {}
  // The holder is used only by the source thread while the caller waits.
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override;

private:
  void Run();
  const Serialization::IValueSerialize& m_target;
  System::IThreadInvoker& m_sourceInvoker;
  mutable Serialization::IWriteDataHolder* m_holder = nullptr;
  mutable bool m_result = false;
};

class CValueDeSerializeProxy : public virtual Serialization::IValueDeSerialize
{
public:
  CValueDeSerializeProxy(Serialization::IValueDeSerialize& target, System::IThreadInvoker& sourceInvoker);
  CValueDeSerializeProxy(Serialization::IValueDeSerialize& target, System::IThreadInvoker*,
                         System::IThreadInvoker& sourceInvoker)
      : CValueDeSerializeProxy(target, sourceInvoker)
  {}
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override;

private:
  void Run();
  Serialization::IValueDeSerialize& m_target;
  System::IThreadInvoker& m_sourceInvoker;
  const Serialization::IReadDataHolder* m_holder = nullptr;
  bool m_result = false;
};

class CValueSerializableProxy : public virtual Serialization::IValueSerializable
{
public:
  CValueSerializableProxy(Serialization::IValueSerializable& target, System::IThreadInvoker*,
                          System::IThreadInvoker& sourceInvoker);
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override { return m_write.SerializeValue(holder); }
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override { return m_read.DeSerializeValue(holder); }

private:
  CValueDeSerializeProxy m_read;
  CValueSerializeProxy m_write;
};

// Name, description and metadata (borrowed from the source) of a model
// object; a change of the source marks the copy stale, the next read fetches
// it, and listeners hear of it once per delivered change.
class CConstObjectInfoProxy : public virtual IConstObjectInfo
{
public:
  CConstObjectInfoProxy(const IConstObjectInfo& source, System::IThreadInvoker* notifyInvoker,
                        System::IThreadInvoker& sourceInvoker);
  ~CConstObjectInfoProxy() override;

  const char* GetName() const override;
  const char* GetDescription() const override;
  const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return m_cache.GetMetadata(); }
  Core::IEventProvider& GetChangeEvent() const override { return m_changed; }

private:
  void Connect();
  void Disconnect();
  void Refresh();
  void RefreshIfStale() const;
  void OnSourceChanged();
  void Deliver();

  const IConstObjectInfo& m_source;
  System::IThreadInvoker& m_sourceInvoker;
  CObjectInfo m_cache;
  System::IThreadInvoker* m_notifyInvoker;
  mutable System::CMTEventProvider m_changed;
  Core::TCommand<CConstObjectInfoProxy> m_sourceChanged{this, &CConstObjectInfoProxy::OnSourceChanged};
  Core::TCommand<CConstObjectInfoProxy> m_deliver{this, &CConstObjectInfoProxy::Deliver};
  Core::TCommand<CConstObjectInfoProxy> m_refresh{this, &CConstObjectInfoProxy::Refresh};
  std::atomic<bool> m_stale{true};
  CGatedInvoker m_deliveries;
};

class CValueChangedEventProviderMTProxy : public virtual Core::IValueChangedEventProvider
{
public:
  CValueChangedEventProviderMTProxy(Core::IValueChangedEventProvider& source, System::IThreadInvoker* notifyInvoker,
                                    System::IThreadInvoker& sourceInvoker)
      : m_event(source.GetValueChangedEvent(), notifyInvoker, sourceInvoker)
  {}
  Core::IEventProvider& GetValueChangedEvent() override { return m_event; }

private:
  CEventProviderMTProxy m_event;
};

// The capture state of a model object: the begin and end events reach the
// notify thread once per change of the state.
class CConstCaptureMTProxy : public virtual Core::IConstCapture
{
public:
  CConstCaptureMTProxy(Core::IConstCapture& source, System::IThreadInvoker* notifyInvoker,
                       System::IThreadInvoker& sourceInvoker);
  ~CConstCaptureMTProxy() override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return *m_begin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return *m_end; }
  bool IsCapturing() const override { return m_capturing.load(); }

protected:
  void RunOnSource(Core::ICommand& command);

private:
  void Connect();
  void Disconnect();
  void OnSourceBegan();
  void OnSourceEnded();
  void Dispatch();
  void Deliver();

  std::unique_ptr<Core::CEventProvider> m_begin;
  std::unique_ptr<Core::CEventProvider> m_end;
  System::IThreadInvoker* m_notifyInvoker;
  System::IThreadInvoker& m_sourceInvoker;
  // What the listeners were told, and the source's latest state.
  std::atomic<bool> m_capturing{false};
  std::atomic<bool> m_sourceCapturing{false};
  Core::IConstCapture& m_source;
  Core::TCommand<CConstCaptureMTProxy> m_began{this, &CConstCaptureMTProxy::OnSourceBegan};
  Core::TCommand<CConstCaptureMTProxy> m_ended{this, &CConstCaptureMTProxy::OnSourceEnded};
  Core::TCommand<CConstCaptureMTProxy> m_deliver{this, &CConstCaptureMTProxy::Deliver};
  CGatedInvoker m_deliveries;
};

class CCaptureMTProxy : public virtual Core::ICapture, public CConstCaptureMTProxy
{
public:
  CCaptureMTProxy(Core::ICapture& target, System::IThreadInvoker* notifyInvoker, System::IThreadInvoker& sourceInvoker)
      : CConstCaptureMTProxy(target, notifyInvoker, sourceInvoker), m_target(target)
  {}
  // Run on the source thread, waited for; the state reaches the listeners as
  // any other change of the source.
  void BeginCapture() override { RunOnSource(m_beginOnSource); }
  void EndCapture() override { RunOnSource(m_endOnSource); }

private:
  void BeginOnSource() { m_target.BeginCapture(); }
  void EndOnSource() { m_target.EndCapture(); }
  Core::ICapture& m_target;
  Core::TCommand<CCaptureMTProxy> m_beginOnSource{this, &CCaptureMTProxy::BeginOnSource};
  Core::TCommand<CCaptureMTProxy> m_endOnSource{this, &CCaptureMTProxy::EndOnSource};
};
} // namespace Korva::DataModel::Objects::Detail
