/*
 * Keeps a table from element name to attribute set, and lets a caller resolve an element one base
 * type at a time. Definitions enter through AddDefinition, whether they come from Define or from a
 * saved stream, so both meet the same checks. The one that matters most is LeadsBackTo, which
 * keeps the table free of cycles and so lets callers follow base types without a limit. Pointers
 * handed out by the lookups point into the table and die when their definition is replaced,
 * removed or cleared.
 */
#include "Korva/AppEngine/Preprocessor/CDefineParser.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Text/IntToString.h"
#include "Korva/Serialization/DataObjects/CNamedAttributesSerializer.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TSerializableNamedValue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Korva::AppEngine {
namespace {
constexpr const char kBaseType[] = "base_type";
constexpr const char kItemsCount[] = "itemsCount";

// Writing and reading both build their keys here, so they cannot drift apart; index 12 gives
// "item12".
std::string ItemKey(int index)
{
  Core::CCharString digits;
  Core::IntToString(index, digits);
  return std::string("item") + digits.GetString();
}

// Walks names and values together, until either ends.
template <class Visit>
void ForEachAttribute(const Containers::IConstNamedAttributes& attributes, Visit visit)
{
  // The two iterators are paired by position alone. The set must not be changed during the walk,
  // so visitors write to a different set or collect first.
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  if (names == nullptr || values == nullptr)
    return;
  names->Start();
  values->Start();
  for (; !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    visit(names->GetCurrent(), values->GetCurrent());
}

using CItem = Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes>;
} // namespace

CDefineParser::~CDefineParser() = default;

void CDefineParser::Report(int type, const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(type, text.c_str(), 0);
}

void CDefineParser::Define(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  if (name == nullptr)
    return;
  const auto found = m_definitions.find(name);
  if (found == m_definitions.end())
  {
    (void)AddDefinition(name, attributes);
    return;
  }
  // Erased before the checks run, so a refused redefinition leaves the name undefined instead of
  // falling back to the old attributes.
  m_definitions.erase(found);
  (void)AddDefinition(name, attributes);
  Report(Core::IMessageLog::kWarning,
         std::string(name) + ": this element has already been defined. The new definition overrides the previous one.");
}

bool CDefineParser::AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  if (name == nullptr)
    return false;
  const char* baseType = attributes.GetValue(kBaseType);
  if (baseType == nullptr)
  {
    Report(Core::IMessageLog::kError,
           std::string(name) + ": invalid definition, the mandatory 'base_type' attribute is not defined");
    return false;
  }
  // LeadsBackTo would catch this case at its first step too; testing it here gives the plainer
  // message.
  if (std::strcmp(baseType, name) == 0)
  {
    Report(Core::IMessageLog::kError, std::string(name) + ": base_type cannot be the same as the defined element name.");
    return false;
  }
  if (*baseType == '\0')
    return false;
  // With "A" based on "B" in the table, defining "B" with base "A" walks A, then B, meets the new
  // name and is refused. A base type that is not defined yet is accepted, since the walk simply
  // ends there.
  if (LeadsBackTo(baseType, name))
  {
    Report(Core::IMessageLog::kError, std::string(name) + ": base_type '" + baseType +
                                          "' leads back to this element through the definitions of its base types;"
                                          " the definition is refused.");
    return false;
  }
  // The copy includes "base_type" itself, which GetBaseType later reads back from the stored set.
  auto definition = std::make_unique<Containers::CNamedAttributes>();
  ForEachAttribute(attributes, [&definition](const char* attribute, const char* value) {
    definition->SetValue(attribute, value);
  });
  m_definitions[name] = std::move(definition);
  return true;
}

bool CDefineParser::LeadsBackTo(const char* baseType, const char* name) const
{
  // The table holds no cycle, so the walk ends within its size; the bound
  // only guards that invariant.
  const char* current = baseType;
  // The bound is inclusive because a chain through n definitions visits n + 1 names, the last
  // being undefined. With X based on Y and Y on Z, two definitions give three comparisons: X, Y
  // and Z.
  for (std::size_t steps = 0; current != nullptr && steps <= m_definitions.size(); ++steps)
  {
    if (std::strcmp(current, name) == 0)
      return true;
    current = GetBaseType(current);
  }
  return false;
}

// Definitions based on the removed name stay; their chains now end at that name.
bool CDefineParser::Undefine(const char* name)
{
  return name != nullptr && m_definitions.erase(name) > 0;
}

const Containers::CNamedAttributes* CDefineParser::GetDefinition(const char* name) const
{
  // The lookup builds a std::string from the name, which must not be done from null.
  if (name == nullptr)
    return nullptr;
  const auto found = m_definitions.find(name);
  return found != m_definitions.end() ? found->second.get() : nullptr;
}

const char* CDefineParser::GetBaseType(const char* name) const
{
  const Containers::CNamedAttributes* definition = GetDefinition(name);
  return definition != nullptr ? definition->GetValue(kBaseType) : nullptr;
}

// Applies one level only; to resolve a chain, the caller calls again with the returned name.
// Attributes added by an earlier level then count as set, so the definition nearest the element
// wins. If "Knob" sets width 10 and its base sets width 20 and height 5, the element ends with
// width 10 and height 5.
const char* CDefineParser::ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const
{
  const Containers::CNamedAttributes* definition = GetDefinition(name);
  if (definition == nullptr)
    return nullptr;
  // Collected first: the element's set may be the one being walked.
  std::vector<std::pair<std::string, std::string>> missing;
  ForEachAttribute(*definition, [&](const char* attribute, const char* value) {
    if (attributes.GetValue(attribute) == nullptr)
      missing.emplace_back(attribute != nullptr ? attribute : "", value != nullptr ? value : "");
  });
  for (const auto& [attribute, value] : missing)
    attributes.SetValue(attribute.c_str(), value.c_str());
  // Taken from the definition and not from the element, so a "base_type" that the element sets
  // itself does not redirect the chain.
  return definition->GetValue(kBaseType);
}

void CDefineParser::CopyFrom(const CDefineParser& other)
{
  if (&other == this)
    return;
  // The copies are complete before the swap, so an exception while copying leaves the present
  // table whole. The old definitions are freed on return; the log is left alone.
  CDefinitions copies;
  for (const auto& [name, definition] : other.m_definitions)
    copies.emplace(name, std::make_unique<Containers::CNamedAttributes>(*definition));
  m_definitions.swap(copies);
}

bool CDefineParser::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Written in name order, so the saved form does not depend on the table's.
  std::vector<const CDefinitions::value_type*> sorted;
  // Pointers to the entries are sorted, so no attribute set is copied; the table must not change
  // until the writing is done.
  sorted.reserve(m_definitions.size());
  for (const auto& entry : m_definitions)
    sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

  if (!stream.WriteInt(kItemsCount, static_cast<int>(sorted.size())))
    return false;
  for (std::size_t index = 0; index < sorted.size(); ++index)
  {
    Serialization::CSerializableNamedAttributes value(*sorted[index]->second);
    const CItem item(sorted[index]->first.c_str(), &value);
    // The first failed write ends the saving, and what is already in the stream stays there.
    if (!stream.WriteObject(ItemKey(static_cast<int>(index)).c_str(), item))
      return false;
  }
  return true;
}

bool CDefineParser::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  int count = 0;
  if (!stream.ReadInt(kItemsCount, count))
    return false;
  // Checked before the loop, so a bad count adds nothing: 10000 is accepted, while 10001 and -1
  // are refused.
  if (count < 0 || count > kMaxDefinitions)
  {
    Core::CCharString digits;
    Core::IntToString(count, digits);
    Report(Core::IMessageLog::kError, std::string("DEFINE table: ") + digits.GetString() +
                                          " definitions is not a count a table can hold; nothing was read.");
    return false;
  }
  bool result = true;
  for (int index = 0; index < count; ++index)
  {
    // Made anew for each item, so attributes of one definition cannot leak into the next.
    Containers::CNamedAttributes attributes;
    Serialization::CSerializableNamedAttributes value(attributes);
    CItem item(nullptr, &value);
    if (!stream.ReadObject(ItemKey(index).c_str(), item))
      return false;
    const char* name = item.GetName().GetString();
    // A known name is skipped and does not count as a failure. This also covers a name occurring
    // twice in the stream, where the first one wins.
    if (GetDefinition(name) != nullptr)
      continue;
    // Read definitions pass the checks of defined ones: a saved table is
    // outside data.
    if (*name == '\0' || !AddDefinition(name, attributes))
      result = false;
  }
  return result;
}
} // namespace Korva::AppEngine
