/*
 * Builds the unit, positions count and display event that a mapped macro shows on behalf of its
 * reference parameter. The factory makes each object on request by name and interface id, and each
 * object holds its own reference on the shared record, so it can outlive the factory. The unit and
 * the count start dirty, compute their value under the record's read guard on the first read, then
 * answer from the cache until the display event marks them dirty again.
 */
#include "Korva/Audio/PluginHost/Macros/CSharedPluginParamMetadataFactory.h"

#include "Korva/Containers/TConstValueIteratorCArrayAdapter.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CDynamicUnit.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korva::Audio::PluginHost {

namespace {

const char* const kNames[] = {"positions_count", "unit", "display_changed"};

bool Same(const char* left, const char* right)
{
  return std::strcmp(left, right) == 0;
}

const char* EventProviderId()
{
  return Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId();
}

// Subscribes a cache's listener to the record's display event.
void Listen(PluginParamDataItem& record, Core::ICommand& listener)
{
  if (Core::IEventProvider* event = record.Get().displayChangedEvent)
    event->AddListener(listener);
}

void StopListening(PluginParamDataItem& record, Core::ICommand& listener)
{
  if (Core::IEventProvider* event = record.Get().displayChangedEvent)
    event->RemoveListener(&listener);
}

} // namespace

// ---------------------------------------------------------------------------
// Unit

CSharedPluginParamUnitString::CSharedPluginParamUnitString(PluginParamDataItem& record, const char* fallbackUnit)
    : TConstCaptureValueWrapper(this, &CSharedPluginParamUnitString::GetUnitText, record.Get().displayChangedEvent),
      m_record(record), m_fallbackUnit(fallbackUnit != nullptr ? fallbackUnit : "")
{
  m_record.AddRef();
  Listen(m_record, m_onDisplayChanged);
}

CSharedPluginParamUnitString::~CSharedPluginParamUnitString()
{
  // Unsubscribes while the reference still holds the record; after Release the event may be gone,
  // and a listener left on it would call into a destroyed object.
  StopListening(m_record, m_onDisplayChanged);
  m_record.Release();
}

const char* CSharedPluginParamUnitString::GetUnitText()
{
  // The flag is cleared before the record is read, not after. A display change that arrives during
  // the read sets it again, so the next call recomputes; clearing it afterwards would lose that
  // change and keep an old unit.
  int expected = 1;
  if (!m_dirty.compare_exchange_strong(expected, 0))
    return m_unit.GetString();
  const PluginParamData& data = m_record.Get();
  const CPluginParamReadGuard guard(data);
  if (data.IsValid())
    m_unit = DataModel::Objects::CDynamicUnit(data.GetHostedInfo()).Get();
  else
    m_unit = m_fallbackUnit;
  return m_unit.GetString();
}

// Only marks the cache, so the notifying thread takes no record lock here and runs no hosted code.
// Several changes before the next read cost one recomputation.
void CSharedPluginParamUnitString::OnDisplayChanged()
{
  int expected = 0;
  (void)m_dirty.compare_exchange_strong(expected, 1);
}

// ---------------------------------------------------------------------------
// Positions count

namespace {

DataModel::Objects::CParamInfo PositionsCountInfo()
{
  return DataModel::Objects::CParamInfo(DataModel::Objects::kInteger, nullptr, nullptr, nullptr, nullptr, -1.0,
                                        static_cast<double>(INT_MAX), -1.0);
}

// The hosted positions over the mapped part of the range. A range that
// leaves one position still counts 2: readers spread positions as
// k / (n - 1).
int MappedPositions(int hostedPositions, double min, double max)
{
  // Zero and -1 pass through unchanged, so a continuous parameter stays continuous whatever part
  // of it is mapped.
  if (hostedPositions <= 0)
    return hostedPositions;
  // Counts the steps between positions, scales them and adds the first position back: 11 positions
  // mapped from 0.25 to 0.75 give 0.5 * 10 + 1 = 6. The absolute difference gives an inverted
  // mapping the same count.
  const double mapped = std::round(std::abs(max - min) * (hostedPositions - 1) + 1.0);
  // Compared as doubles before the cast, so only a value below hostedPositions is converted; a NaN
  // fails the comparison and leaves the full hosted count.
  const int count = mapped < hostedPositions ? static_cast<int>(mapped) : hostedPositions;
  return count < 2 ? 2 : count;
}

} // namespace

CSharedPluginParamPositionsCountParam::CSharedPluginParamPositionsCountParam(PluginParamDataItem& record)
    : TConstCaptureValueWrapper(this, &CSharedPluginParamPositionsCountParam::GetPositionsCount,
                                record.Get().displayChangedEvent),
      m_record(record)
{
  GetWritableInfo() = PositionsCountInfo();
  m_record.AddRef();
  Listen(m_record, m_onDisplayChanged);
}

CSharedPluginParamPositionsCountParam::~CSharedPluginParamPositionsCountParam()
{
  StopListening(m_record, m_onDisplayChanged);
  m_record.Release();
}

int CSharedPluginParamPositionsCountParam::GetPositionsCount()
{
  int expected = 1;
  if (!m_dirty.compare_exchange_strong(expected, 0))
    return m_count;
  const PluginParamData& data = m_record.Get();
  const CPluginParamReadGuard guard(data);
  // Reset first, so a record with nothing valid mapped reads as continuous instead of keeping the
  // last mapping's count.
  m_count = -1;
  if (data.IsValid())
    m_count = MappedPositions(DataModel::Objects::CDynamicPositionsCount(data.GetHostedInfo()).Get(), data.min,
                              data.max);
  return m_count;
}

void CSharedPluginParamPositionsCountParam::OnDisplayChanged()
{
  int expected = 0;
  (void)m_dirty.compare_exchange_strong(expected, 1);
}

// ---------------------------------------------------------------------------
// Display event

CSharedPluginParamDisplayChangedEvent::CSharedPluginParamDisplayChangedEvent(PluginParamDataItem& record)
    : CEventProviderWrapper(record.Get().displayChangedLock), m_record(record)
{
  m_record.AddRef();
  SetSource(m_record.Get().displayChangedEvent);
}

CSharedPluginParamDisplayChangedEvent::~CSharedPluginParamDisplayChangedEvent()
{
  SetSource(nullptr);
  m_record.Release();
}

// ---------------------------------------------------------------------------
// Factory

bool CSharedPluginParamMetadataFactory::CDummyThreadInvoker::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  command.Execute();
  if (deleteAfter)
    delete &command;
  return true;
}

// Not deferred: the command has finished, and may already be deleted, when this returns. A null
// command answers false.
bool CSharedPluginParamMetadataFactory::CDummyThreadInvoker::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  return command != nullptr && InvokeAndWait(*command, deleteAfter);
}

CSharedPluginParamMetadataFactory::CSharedPluginParamMetadataFactory(
    PluginParamDataItem& record, const DataModel::Objects::IConstParamInfo& description)
    : m_record(record), m_description(description)
{
  m_record.AddRef();
}

CSharedPluginParamMetadataFactory::~CSharedPluginParamMetadataFactory()
{
  m_record.Release();
}

void* CSharedPluginParamMetadataFactory::CreateObject(const char* name, const char* interfaceId, void*)
{
  namespace Ids = DataModel::Ids;
  if (name == nullptr || interfaceId == nullptr)
    return nullptr;
  const bool asValueEvent = Same(interfaceId, Ids::kIValueChangedEventProvider);
  if (Same(name, "unit"))
  {
    if (!Same(interfaceId, Ids::kIConstCaptureString) && !asValueEvent)
      return nullptr;
    // The object is cast to the requested interface before it turns into void*. Its interfaces can
    // lie at different addresses, and ReleaseObject casts the pointer straight back to the type
    // named by the id, so both calls must use the same id.
    auto* unit = new CSharedPluginParamUnitString(m_record, m_description.GetUnit());
    if (asValueEvent)
      return static_cast<Core::IValueChangedEventProvider*>(unit);
    return static_cast<DataModel::IConstCaptureString*>(unit);
  }
  if (Same(name, "positions_count"))
  {
    if (!Same(interfaceId, Ids::kIConstCaptureParam) && !asValueEvent)
      return nullptr;
    auto* count = new CSharedPluginParamPositionsCountParam(m_record);
    if (asValueEvent)
      return static_cast<Core::IValueChangedEventProvider*>(count);
    return static_cast<DataModel::IConstCaptureParam*>(count);
  }
  if (Same(name, "display_changed"))
  {
    // Without a source event there is nothing to pass on, so the request is refused.
    if (!Same(interfaceId, EventProviderId()) || m_record.Get().displayChangedEvent == nullptr)
      return nullptr;
    return static_cast<Core::IEventProvider*>(new CSharedPluginParamDisplayChangedEvent(m_record));
  }
  return nullptr;
}

bool CSharedPluginParamMetadataFactory::ReleaseObject(void* object, const char* interfaceId)
{
  namespace Ids = DataModel::Ids;
  if (interfaceId == nullptr)
    return false;
  // The holders of read-only strings and parameters destroy them
  // themselves.
  if (Same(interfaceId, Ids::kIConstCaptureString) || Same(interfaceId, Ids::kIConstCaptureParam))
    return false;
  if (Same(interfaceId, EventProviderId()))
  {
    delete static_cast<Core::IEventProvider*>(object);
    return true;
  }
  if (Same(interfaceId, Ids::kIValueChangedEventProvider))
  {
    delete static_cast<Core::IValueChangedEventProvider*>(object);
    return true;
  }
  return false;
}

Containers::IConstValueIterator<const char*>* CSharedPluginParamMetadataFactory::CreateNamesIterator()
{
  // The 3 is the length of kNames and must grow with it; a name listed there also needs its branch
  // in CreateObject.
  return new Containers::TConstValueIteratorCArrayAdapter<const char*>(kNames, 3);
}

Runtime::IClonableNamedObjectsFactory* CSharedPluginParamMetadataFactory::Clone() const
{
  return new CSharedPluginParamMetadataFactory(m_record, m_description);
}

} // namespace Korva::Audio::PluginHost
