#pragma once

#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstring>
#include <memory>
#include <vector>

// Custom property values and initializers for the tests of publishing and
// saving model objects.
namespace Korva::DataModel::Testing {
// A load that finishes later: the completion command a value handed it and
// the requests still open. Owned by the test, so that it outlives the values
// (a loaded value is deleted once the property holds its copy).
struct SPendingLoad
{
  Core::TIArgCommand<Objects::IDynamicPropertyValue*>* completed = nullptr;
  int openRequests = 0;
  int started = 0;
};

// A custom property value holding a number and a tag, created by class id.
// A read needs the number; a tag the stream lacks is kept. With a pending
// load it answers IDelayLoadedPropertyValue; its copies have none.
class CNumberValue : public virtual Objects::IDynamicPropertyValue, public virtual Objects::IDelayLoadedPropertyValue
{
public:
  static const char* GetClassId() { return "{6B1F0C52-8D3E-4A47-9E21-5C7A9B0D3E18}"; }

  explicit CNumberValue(int number = 0, SPendingLoad* load = nullptr) : number(number), load(load) {}

  const void* GetInterface(const char* id) const override { return const_cast<CNumberValue*>(this)->GetInterface(id); }
  void* GetInterface(const char* id) override
  {
    if (load != nullptr && id != nullptr && std::strcmp(id, IDelayLoadedPropertyValue::GetInterfaceId()) == 0)
      return static_cast<IDelayLoadedPropertyValue*>(this);
    return nullptr;
  }
  IDynamicPropertyValue* Clone() const override
  {
    auto* copy = new CNumberValue(number);
    copy->tag = tag;
    return copy;
  }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    const auto* value = dynamic_cast<const CNumberValue*>(&other);
    return value != nullptr && value->number == number && value->tag == tag;
  }
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteInt("n", number) && stream.WriteInt("tag", tag);
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    (void)stream.ReadInt("tag", tag);
    return stream.ReadInt("n", number) || stream.IsIncremental();
  }

  class CRequest : public Core::IDestroy
  {
  public:
    explicit CRequest(SPendingLoad& load) : m_load(load) { ++m_load.openRequests; }
    ~CRequest() override { --m_load.openRequests; }

  private:
    SPendingLoad& m_load;
  };
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>* command) override
  {
    load->completed = command;
    ++load->started;
    return new CRequest(*load);
  }
  bool IsLoading() const override { return load != nullptr; }

  int number;
  int tag = 0;
  SPendingLoad* load;
};

inline const bool g_numberValueRegistered =
    Runtime::RegisterStaticObjectFactory<CNumberValue, Objects::IDynamicPropertyValue>();

// What the initializers of one factory were asked to do, in order.
struct SInitLog
{
  int created = 0;
  int destroyed = 0;
  std::vector<const Objects::IConstCustomPropertyInfo*> infos; // SetInfo, each call
  std::vector<int> initialized; // Init, each call: the value's number, -1 for null
};

class CLoggingInit : public virtual Objects::ICustomPropertyInit
{
public:
  explicit CLoggingInit(SInitLog& log) : m_log(log) { ++m_log.created; }
  ~CLoggingInit() override { ++m_log.destroyed; }
  void SetInfo(const Objects::IConstCustomPropertyInfo& info) override { m_log.infos.push_back(&info); }
  void Init(Objects::IDynamicPropertyValue* value) override
  {
    const auto* number = dynamic_cast<const CNumberValue*>(value);
    m_log.initialized.push_back(number != nullptr ? number->number : -1);
  }

private:
  SInitLog& m_log;
};

class CLoggingInitFactory : public Objects::ICustomPropertyInitFactory
{
public:
  Objects::ICustomPropertyInit* CreateInit() override { return new CLoggingInit(log); }
  SInitLog log;
};
} // namespace Korva::DataModel::Testing
