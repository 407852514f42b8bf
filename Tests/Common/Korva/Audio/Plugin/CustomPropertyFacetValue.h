/*
 * Provides a property value whose optional interfaces are switched by a bit mask, so tests can see
 * how code treats a value with or without each of them. GetInterface checks the mask before it
 * hands out a pointer. The value counts the calls made on it, while lock totals and the latest
 * load also go to one shared log that covers copies a test cannot reach. A delayed load joins
 * value, request and log through a shared SLoad and stays pending until the request is deleted.
 */
#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInit.h"
#include "Korva/Audio/DSP/FilterBase/ISampleRate.h"
#include "Korva/Audio/Plugin/Internals/IMetadataConnect.h"
#include "Korva/Audio/Plugin/Internals/IPreferencesConnect.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstring>
#include <memory>

namespace Korva::Audio::Plugin::Testing {

namespace Facet {
// One bit each, so facets combine: kMetadata | kSampleRate is 5, for which Offers(kSampleRate)
// tests 5 & 4 and holds, while Offers(kPreferences) tests 5 & 2 and fails.
enum : unsigned
{
  kNone = 0,
  kMetadata = 1,
  kPreferences = 2,
  kSampleRate = 4,
  kAudioInit = 8,
  kDelayLoad = 16,
  kStateLock = 32,
  // Leaves out the delayed load and the state lock; kEverything adds them.
  kAll = kMetadata | kPreferences | kSampleRate | kAudioInit,
  kEverything = kAll | kDelayLoad | kStateLock,
};
} // namespace Facet

// The load a value has pending, shared with the requests it answered so
// they outlive the value, as a real value's request does.
struct SLoad
{
  // Non-null while a load is pending, which is what IsLoading tests.
  Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed = nullptr;
  int openRequests = 0;
};

// What values of the kind did, across their copies (values made by the
// registry from a document are copies nobody else sees). Tests reset it.
struct SFacetLog
{
  int stateLocks = 0;
  int stateUnlocks = 0;
  // Locks minus unlocks over all values, so 0 means they balance.
  int lockedNow = 0;
  // The load of the value last watched.
  std::shared_ptr<SLoad> lastLoad;
  static SFacetLog& Get()
  {
    static SFacetLog log;
    return log;
  }
  // Call it while nothing is locked: the Unlock of a lock taken earlier would bring lockedNow to
  // -1. It also drops the log's share of the last load.
  static void Reset() { Get() = SFacetLog(); }
};

// A custom-property value offering the facets asked for, counting what was
// done to it. Made by class id with every facet; saved as its number.
class CFacetValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                    public IMetadataConnect,
                    public IPreferencesConnect,
                    public DSP::ISampleRate,
                    public DSP::IAudioInit,
                    public DataModel::Objects::IDelayLoadedPropertyValue,
                    public virtual DataModel::IObjectStateLock
{
public:
  static const char* GetClassId() { return "{3B1F7D0E-6A52-4C1B-9E0F-2F6A1C8D4E71}"; }

  explicit CFacetValue(unsigned facets = Facet::kEverything, int number = 0) : facets(facets), number(number) {}
  // A copy keeps what the value is, not what was done to it.
  CFacetValue(const CFacetValue& source)
      : facets(source.facets), number(source.number), sampleRate(source.sampleRate), lastInit(source.lastInit)
  {}

  const void* GetInterface(const char* id) const override { return const_cast<CFacetValue*>(this)->GetInterface(id); }
  void* GetInterface(const char* id) override
  {
    // The cast picks the base part that belongs to the id. With several bases their addresses can
    // differ, and a caller turning the void pointer back into the interface needs exactly that
    // one.
    if (Is(id, IMetadataConnect::GetInterfaceId()))
      return Offers(Facet::kMetadata) ? static_cast<IMetadataConnect*>(this) : nullptr;
    if (Is(id, IPreferencesConnect::GetInterfaceId()))
      return Offers(Facet::kPreferences) ? static_cast<IPreferencesConnect*>(this) : nullptr;
    if (Is(id, DSP::ISampleRate::GetInterfaceId()))
      return Offers(Facet::kSampleRate) ? static_cast<DSP::ISampleRate*>(this) : nullptr;
    if (Is(id, DSP::IAudioInit::GetInterfaceId()))
      return Offers(Facet::kAudioInit) ? static_cast<DSP::IAudioInit*>(this) : nullptr;
    if (Is(id, DataModel::Objects::IDelayLoadedPropertyValue::GetInterfaceId()))
      return Offers(Facet::kDelayLoad) ? static_cast<DataModel::Objects::IDelayLoadedPropertyValue*>(this) : nullptr;
    if (Is(id, DataModel::IObjectStateLock::GetInterfaceId()))
      return Offers(Facet::kStateLock) ? static_cast<DataModel::IObjectStateLock*>(this) : nullptr;
    return nullptr;
  }
  IDynamicPropertyValue* Clone() const override { return new CFacetValue(*this); }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    // Only the number counts, so values with different facets or sample rates are equal if their
    // numbers are. Another class gives a null cast and is unequal.
    const auto* value = dynamic_cast<const CFacetValue*>(&other);
    return value != nullptr && value->number == number;
  }
  const char* GetTypeId() const override { return GetClassId(); }
  // The facets are not saved, so reading changes the number alone.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("n", number); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadInt("n", number); }

  void ConnectMetadata(Runtime::INamedObjectsFactory* factory) override
  {
    ++metadataConnects;
    metadata = factory;
  }
  // Leaves the metadata pointer as it was, so it names the last connected factory and does not
  // tell whether the connection still stands.
  void DisconnectMetadata(Runtime::INamedObjectsFactory*) override {}
  void ConnectPreferences(Runtime::INamedObjectsFactory* factory) override
  {
    ++preferencesConnects;
    preferences = factory;
  }
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void SetSampleRate(double rate) override
  {
    ++rateSets;
    sampleRate = rate;
  }
  double GetSampleRate() const override { return sampleRate; }
  void InitAudio(const DSP::AudioInitSettings& settings) override
  {
    ++audioInits;
    lastInit = settings;
  }

  // The delivery cancels itself when the request is deleted.
  class CRequest : public Core::IDestroy
  {
  public:
    // The body must use m_load, because the parameter is empty once it has been moved from.
    explicit CRequest(std::shared_ptr<SLoad> load) : m_load(std::move(load)) { ++m_load->openRequests; }
    ~CRequest() override
    {
      // Works even after the value is gone, since the request holds its own share of the load.
      --m_load->openRequests;
      m_load->completed = nullptr;
    }

  private:
    std::shared_ptr<SLoad> m_load;
  };
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>* command) override
  {
    // The load has room for one command, so a second start replaces the first. The caller owns the
    // returned request and ends the load by deleting it.
    load->completed = command;
    SFacetLog::Get().lastLoad = load;
    return new CRequest(load);
  }
  bool IsLoading() const override { return load->completed != nullptr; }
  void Lock() override
  {
    ++SFacetLog::Get().stateLocks;
    ++SFacetLog::Get().lockedNow;
    // Balance of this value alone; Unlock lowers it again, unlike the running totals in the log.
    ++locks;
  }
  void Unlock() override
  {
    ++SFacetLog::Get().stateUnlocks;
    --SFacetLog::Get().lockedNow;
    --locks;
  }

  unsigned facets;
  int number;
  double sampleRate = 0.0;
  int metadataConnects = 0;
  int preferencesConnects = 0;
  int rateSets = 0;
  int audioInits = 0;
  int locks = 0;
  Runtime::INamedObjectsFactory* metadata = nullptr;
  Runtime::INamedObjectsFactory* preferences = nullptr;
  DSP::AudioInitSettings lastInit;
  // The copy constructor does not take this over, so a clone of a loading value gets a load of its
  // own and is not loading.
  std::shared_ptr<SLoad> load = std::make_shared<SLoad>();

private:
  bool Offers(unsigned facet) const { return (facets & facet) != 0; }
  // Compares the text, so equal ids at different addresses match; a null id matches nothing and
  // GetInterface answers null.
  static bool Is(const char* id, const char* wanted) { return id != nullptr && std::strcmp(id, wanted) == 0; }
};

} // namespace Korva::Audio::Plugin::Testing
