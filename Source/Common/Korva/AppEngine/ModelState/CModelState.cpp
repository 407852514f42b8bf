#include "Korva/AppEngine/ModelState/CModelState.h"

#include "Korva/AppEngine/ModelState/ModelStateEntryInitializers.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TStdContainerSerializer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Serialization::TStdContainerDeSerializer;
using Serialization::TStdContainerSerializer;

// The keys and entry prefixes of the lists, and the version that added each.
struct SListKey
{
  const char* key;
  const char* prefix;
  int sinceVersion; // read when the stored version is above this one's - 1
};
constexpr SListKey kParams{"params", "p", 0};
constexpr SListKey kCurves{"curves", "c", 0};
constexpr SListKey kSurfaces{"surfaces", "s", 0};
constexpr SListKey kStrings{"strings", "s", 0};
constexpr SListKey kCollectionCounts{"collectionCounts", "c", 2};
constexpr SListKey kProperties{"properties", "p", 3};
constexpr SListKey kGroups{"groups", "g", 4};
constexpr SListKey kMeta{"meta", "m", 5};

template <class Entry>
bool WriteList(Serialization::IWriteDataStream& stream, const SListKey& key, const CModelState::TList<Entry>& list)
{
  if (list.empty())
    return true;
  return stream.WriteObject(key.key, TStdContainerSerializer<CModelState::TList<Entry>>(&list, key.prefix));
}

// Whether the list counts as read: a list the stream lacks is emptied in a
// complete stream (and counts as read) and kept in an incremental one (and
// does not).
template <class Entry>
bool ReadList(const Serialization::IReadDataStream& stream, const SListKey& key, CModelState::TList<Entry>& list,
              Core::TIArgCommand<Entry&>* initializer = nullptr)
{
  TStdContainerDeSerializer<Entry, CModelState::TList<Entry>> reader(&list, key.prefix, initializer,
                                                                     CModelState::kMaxListEntries);
  const bool read = stream.ReadObject(key.key, reader);
  if (reader.WasCalled())
    return read;
  if (stream.IsIncremental())
    return false;
  list.clear();
  return true;
}

// Sixteen bytes of a name from offset on, as two numbers that order as the
// bytes do (missing bytes count as zero): most names differ in their first
// sixteen bytes, so most comparisons of a sort are of numbers.
struct CNameHead
{
  uint64_t high = 0;
  uint64_t low = 0;
};

CNameHead MakeNameHead(std::string_view name)
{
  const auto word = [name](std::size_t offset) {
    uint64_t word = 0;
    for (std::size_t i = offset; i < offset + sizeof(word); ++i)
      word = (word << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return word;
  };
  return CNameHead{word(0), word(sizeof(uint64_t))};
}

// Stable, by the names' bytes as strcmp orders them. The names are measured
// once and sorted as keys beside the entries' places, and each entry is then
// moved once: a list comes from a hash table's walk in no order, and moving
// an entry (its name, its value) costs more than moving a key.
template <class Entry>
void SortByName(CModelState::TList<Entry>& list)
{
  struct CKey
  {
    CNameHead head;
    std::string_view name;
    std::size_t index;
  };
  std::vector<CKey> keys;
  keys.reserve(list.size());
  for (std::size_t index = 0; index < list.size(); ++index)
  {
    const std::string_view name(list[index].GetName().GetString());
    keys.push_back(CKey{MakeNameHead(name), name, index});
  }
  const auto before = [](const CKey& a, const CKey& b) {
    if (a.head.high != b.head.high)
      return a.head.high < b.head.high;
    if (a.head.low != b.head.low)
      return a.head.low < b.head.low;
    // Equal heads: equal first bytes, or both names shorter and equal.
    constexpr std::size_t kHeadSize = sizeof(CNameHead);
    const std::size_t skip = std::min({a.name.size(), b.name.size(), kHeadSize});
    const int order = a.name.substr(skip).compare(b.name.substr(skip));
    return order != 0 ? order < 0 : a.index < b.index;
  };
  if (std::is_sorted(keys.begin(), keys.end(), before))
    return;
  std::sort(keys.begin(), keys.end(), before);
  CModelState::TList<Entry> sorted;
  sorted.reserve(list.size());
  for (const CKey& key : keys)
    sorted.push_back(std::move(list[key.index]));
  list.swap(sorted);
}

// How deep nested states are being read on this thread: a group's state is
// read inside its owner's, so a hostile document could nest without end.
thread_local int t_readDepth = 0;

class CReadDepth
{
public:
  CReadDepth() { ++t_readDepth; }
  ~CReadDepth() { --t_readDepth; }
  CReadDepth(const CReadDepth&) = delete;
  CReadDepth& operator=(const CReadDepth&) = delete;
  bool IsTooDeep() const { return t_readDepth > CModelState::kMaxNesting; }
};
} // namespace

CModelState::CModelState(DataModel::Objects::ICustomPropertyInitFactory* factory) : m_factory(factory) {}

CModelState::CModelState(const CModelState& other)
    : m_params(other.m_params), m_curves(other.m_curves), m_surfaces(other.m_surfaces), m_strings(other.m_strings),
      m_properties(other.m_properties), m_collectionCounts(other.m_collectionCounts), m_groups(other.m_groups),
      m_meta(other.m_meta), m_context(other.m_context), m_factory(other.m_factory),
      m_factoryApplied(other.m_factoryApplied), m_incremental(other.m_incremental)
{}

CModelState::CModelState(CModelState&& other) noexcept
    : m_params(std::move(other.m_params)), m_curves(std::move(other.m_curves)), m_surfaces(std::move(other.m_surfaces)),
      m_strings(std::move(other.m_strings)), m_properties(std::move(other.m_properties)),
      m_collectionCounts(std::move(other.m_collectionCounts)), m_groups(std::move(other.m_groups)),
      m_meta(std::move(other.m_meta)), m_factory(other.m_factory), m_factoryApplied(other.m_factoryApplied),
      m_incremental(other.m_incremental)
{
  m_context.Swap(other.m_context);
}

CModelState& CModelState::operator=(const CModelState& other)
{
  if (this == &other)
    return *this;
  m_params = other.m_params;
  m_curves = other.m_curves;
  m_surfaces = other.m_surfaces;
  m_strings = other.m_strings;
  m_properties = other.m_properties;
  m_collectionCounts = other.m_collectionCounts;
  m_groups = other.m_groups;
  m_meta = other.m_meta;
  m_context = other.m_context;
  m_factory = other.m_factory;
  m_factoryApplied = other.m_factoryApplied;
  m_incremental = other.m_incremental;
  return *this;
}

CModelState& CModelState::operator=(CModelState&& other) noexcept
{
  if (this == &other)
    return *this;
  m_params = std::move(other.m_params);
  m_curves = std::move(other.m_curves);
  m_surfaces = std::move(other.m_surfaces);
  m_strings = std::move(other.m_strings);
  m_properties = std::move(other.m_properties);
  m_collectionCounts = std::move(other.m_collectionCounts);
  m_groups = std::move(other.m_groups);
  m_meta = std::move(other.m_meta);
  m_context.Swap(other.m_context);
  m_factory = other.m_factory;
  m_factoryApplied = other.m_factoryApplied;
  m_incremental = other.m_incremental;
  return *this;
}

CModelState::~CModelState() = default;

void CModelState::Clear()
{
  m_params.clear();
  m_curves.clear();
  m_surfaces.clear();
  m_strings.clear();
  m_properties.clear();
  m_collectionCounts.clear();
  m_groups.clear();
  m_meta.clear();
  m_context.Clear();
  m_factoryApplied = false;
  m_incremental = false;
}

DataModel::Objects::ICustomPropertyInitFactory*
CModelState::SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
  DataModel::Objects::ICustomPropertyInitFactory* previous = m_factory;
  if (factory == previous)
    return previous;
  m_factory = factory;
  for (CPropertyEntry& entry : m_properties)
    SetEntryInitializer(entry, factory != nullptr ? factory->CreateInit() : nullptr);
  for (TList<CStateEntry>* nested : {&m_groups, &m_meta})
    for (CStateEntry& entry : *nested)
      entry.GetValue().SetCustomPropertyInitFactory(factory);
  m_factoryApplied = factory != nullptr;
  return previous;
}

bool CModelState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("version", kFormVersion);
  written = WriteList(stream, kParams, m_params) && written;
  written = WriteList(stream, kCurves, m_curves) && written;
  written = WriteList(stream, kSurfaces, m_surfaces) && written;
  written = WriteList(stream, kStrings, m_strings) && written;
  written = WriteList(stream, kCollectionCounts, m_collectionCounts) && written;
  written = WriteList(stream, kProperties, m_properties) && written;
  written = WriteList(stream, kGroups, m_groups) && written;
  written = WriteList(stream, kMeta, m_meta) && written;
  return written;
}

bool CModelState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const CReadDepth depth;
  if (depth.IsTooDeep())
    return false;
  const auto* context = static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext());
  if (context != nullptr)
    m_context = *context;
  else
    m_context.Clear();
  m_incremental = stream.IsIncremental();
  int version = 0;
  (void)stream.ReadInt("version", version);
  const bool read = ReadLists(stream, version);
  const bool countsValid = DropInvalidCounts();
  SortLists();
  return (read && countsValid) || m_incremental;
}

bool CModelState::ReadLists(const Serialization::IReadDataStream& stream, int version)
{
  // An incremental stream reads every list whatever its version says. A
  // complete one of an older version holds no list that version did not
  // know: such a list is emptied, so that a state read again carries no
  // entry of an earlier read into the next restore.
  const bool all = stream.IsIncremental();
  CPropNameValueInit propertyInit(m_factory);
  CModelStateNameValueInit stateInit(m_factory);
  auto read = [&](const SListKey& key, auto& list, auto* initializer) {
    if (all || version >= key.sinceVersion)
      return ReadList(stream, key, list, initializer);
    list.clear();
    return true;
  };
  using CNoInit = Core::TIArgCommand<CParamEntry&>;
  bool result = read(kParams, m_params, static_cast<CNoInit*>(nullptr));
  result = read(kCurves, m_curves, static_cast<Core::TIArgCommand<CCurveEntry&>*>(nullptr)) && result;
  result = read(kSurfaces, m_surfaces, static_cast<Core::TIArgCommand<CSurfaceEntry&>*>(nullptr)) && result;
  result = read(kStrings, m_strings, static_cast<Core::TIArgCommand<CStringEntry&>*>(nullptr)) && result;
  result =
      read(kCollectionCounts, m_collectionCounts, static_cast<Core::TIArgCommand<CCountEntry&>*>(nullptr)) && result;
  result = read(kProperties, m_properties, static_cast<Core::TIArgCommand<CPropertyEntry&>*>(&propertyInit)) && result;
  result = read(kGroups, m_groups, static_cast<Core::TIArgCommand<CStateEntry&>*>(&stateInit)) && result;
  result = read(kMeta, m_meta, static_cast<Core::TIArgCommand<CStateEntry&>*>(&stateInit)) && result;
  return result;
}

bool CModelState::DropInvalidCounts()
{
  const auto invalid = [](const CCountEntry& entry) {
    return entry.GetValue() < 0 || entry.GetValue() > kMaxCollectionCount;
  };
  const auto dropped = std::remove_if(m_collectionCounts.begin(), m_collectionCounts.end(), invalid);
  const bool none = dropped == m_collectionCounts.end();
  m_collectionCounts.erase(dropped, m_collectionCounts.end());
  return none;
}

void CModelState::SortLists()
{
  SortByName(m_params);
  SortByName(m_curves);
  SortByName(m_surfaces);
  SortByName(m_strings);
  SortByName(m_properties);
  SortByName(m_collectionCounts);
  SortByName(m_groups);
  SortByName(m_meta);
}
} // namespace Korva::AppEngine
