#pragma once

#include "Korva/Audio/PluginHost/Macros/PluginParamData.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProviderWrapper.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <atomic>

namespace Korva::Audio::PluginHost {

// The unit a mapped macro shows: the reference parameter's, else the
// macro's own. Computed on the first read after each display change and
// cached; its changed event is the record's display event.
class CSharedPluginParamUnitString
    : public DataModel::TConstCaptureValueWrapper<CSharedPluginParamUnitString, DataModel::Objects::IConstStringInfo,
                                                  DataModel::Objects::CStringInfo, const char*>
{
public:
  CSharedPluginParamUnitString(PluginParamDataItem& record, const char* fallbackUnit);
  CSharedPluginParamUnitString(const CSharedPluginParamUnitString&) = delete;
  CSharedPluginParamUnitString& operator=(const CSharedPluginParamUnitString&) = delete;
  ~CSharedPluginParamUnitString() override;

  const char* GetUnitText();

private:
  void OnDisplayChanged();

  PluginParamDataItem& m_record;
  Core::TCommand<CSharedPluginParamUnitString> m_onDisplayChanged{this, &CSharedPluginParamUnitString::OnDisplayChanged};
  Core::CCharString m_unit;
  Core::CCharString m_fallbackUnit;
  std::atomic<int> m_dirty{1};
};

// The number of positions a mapped macro has: the reference parameter's
// positions over the mapped part of its range (-1: continuous). Cached like
// the unit.
class CSharedPluginParamPositionsCountParam
    : public DataModel::TConstCaptureValueWrapper<CSharedPluginParamPositionsCountParam,
                                                  DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo,
                                                  int>
{
public:
  explicit CSharedPluginParamPositionsCountParam(PluginParamDataItem& record);
  CSharedPluginParamPositionsCountParam(const CSharedPluginParamPositionsCountParam&) = delete;
  CSharedPluginParamPositionsCountParam& operator=(const CSharedPluginParamPositionsCountParam&) = delete;
  ~CSharedPluginParamPositionsCountParam() override;

  int GetPositionsCount();

private:
  void OnDisplayChanged();

  PluginParamDataItem& m_record;
  Core::TCommand<CSharedPluginParamPositionsCountParam> m_onDisplayChanged{
      this, &CSharedPluginParamPositionsCountParam::OnDisplayChanged};
  std::atomic<int> m_dirty{1};
  int m_count = -1;
};

// Re-broadcasts the record's display event, under the event's own lock:
// the worker notifies while readers subscribe on their threads.
class CSharedPluginParamDisplayChangedEvent : public Core::CEventProviderWrapper
{
public:
  explicit CSharedPluginParamDisplayChangedEvent(PluginParamDataItem& record);
  CSharedPluginParamDisplayChangedEvent(const CSharedPluginParamDisplayChangedEvent&) = delete;
  CSharedPluginParamDisplayChangedEvent& operator=(const CSharedPluginParamDisplayChangedEvent&) = delete;
  ~CSharedPluginParamDisplayChangedEvent() override;

private:
  PluginParamDataItem& m_record;
};

// The part of a macro's metadata that follows its reference mapping: "unit",
// "positions_count" and "display_changed", made on request for any thread.
class CSharedPluginParamMetadataFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  // Runs every command at once on the calling thread: the record carries
  // its own lock, so the objects need no thread of their own.
  class CDummyThreadInvoker : public virtual System::IThreadInvoker
  {
  public:
    bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
    bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
    bool IsCurrentThread() override { return true; }
  };

  // description: the macro parameter's (its unit is the fallback unit).
  CSharedPluginParamMetadataFactory(PluginParamDataItem& record,
                                    const DataModel::Objects::IConstParamInfo& description);
  CSharedPluginParamMetadataFactory(const CSharedPluginParamMetadataFactory&) = delete;
  CSharedPluginParamMetadataFactory& operator=(const CSharedPluginParamMetadataFactory&) = delete;
  ~CSharedPluginParamMetadataFactory() override;

  // A new object owned by the caller, or null for a name or an interface
  // id not served. The objects notify on the thread that changes the
  // display.
  void* CreateObject(const char* name, const char* interfaceId, void* invoker) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;
  IClonableNamedObjectsFactory* Clone() const override;

private:
  PluginParamDataItem& m_record;
  CDummyThreadInvoker m_invoker;
  DataModel::Objects::CParamInfo m_description;
};

} // namespace Korva::Audio::PluginHost
