#include "Korva/Serialization/DataObjects/CNamedAttributesSerializer.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TStdContainerSerializer.h"

#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <string>

namespace Korva::Serialization {
namespace {
constexpr const char* kObjectName = "namedValues";
constexpr const char* kItemName = "item";

// One attribute in its saved form: the strings "name" and "value". A read
// keeps what the stream does not hold; true when both were read, else the
// stream's incremental flag.
class CAttributeItem : public virtual ISerializable
{
public:
  CAttributeItem() = default;
  CAttributeItem(std::string name, const char* value)
      : m_name(std::move(name)), m_value(value != nullptr ? std::optional<std::string>(value) : std::nullopt)
  {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const bool nameWritten = stream.WriteString("name", m_name.c_str());
    return stream.WriteString("value", m_value ? m_value->c_str() : nullptr) && nameWritten;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    char* text = nullptr;
    const bool nameRead = stream.ReadString("name", text);
    if (nameRead)
    {
      m_name = text != nullptr ? text : "";
      delete[] text;
      text = nullptr;
    }
    const bool valueRead = stream.ReadString("value", text);
    if (valueRead)
    {
      m_value = text != nullptr ? std::optional<std::string>(text) : std::nullopt;
      delete[] text;
    }
    return (nameRead && valueRead) || stream.IsIncremental();
  }

  const std::string& GetName() const { return m_name; }
  const char* GetValue() const { return m_value ? m_value->c_str() : nullptr; }

private:
  std::string m_name;
  std::optional<std::string> m_value;
};

using CItems = std::list<CAttributeItem>;

CItems SortedItems(const Containers::IConstNamedAttributes& attributes)
{
  CItems items;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  if (!names || !values)
    return items;
  names->Start();
  values->Start();
  for (; !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    items.emplace_back(names->GetCurrent() != nullptr ? names->GetCurrent() : "", values->GetCurrent());
  items.sort([](const CAttributeItem& a, const CAttributeItem& b) { return a.GetName() < b.GetName(); });
  return items;
}
} // namespace

CNamedAttributesSerializer::CNamedAttributesSerializer(const Containers::IConstNamedAttributes& attributes)
    : m_attributes(attributes)
{}

bool CNamedAttributesSerializer::SerializeTo(IWriteDataStream& stream) const
{
  const CItems items = SortedItems(m_attributes);
  return stream.WriteObject(kObjectName, TStdContainerSerializer<CItems>(&items, kItemName));
}

CNamedAttributesDeSerializer::CNamedAttributesDeSerializer(Containers::CNamedAttributes& attributes)
    : m_attributes(attributes)
{}

bool CNamedAttributesDeSerializer::DeSerializeFrom(const IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  CItems items = incremental ? SortedItems(m_attributes) : CItems();
  TStdContainerDeSerializer<CAttributeItem, CItems> reader(&items, kItemName);
  const bool read = stream.ReadObject(kObjectName, reader);
  // Read into a separate list and swap, so a document that does not read
  // costs the set nothing.
  if (!read && !incremental)
    return false;
  Containers::CNamedAttributes result;
  for (const CAttributeItem& item : items)
    result.SetValue(item.GetName().c_str(), item.GetValue());
  m_attributes.Swap(result);
  return read || incremental;
}

CSerializableNamedAttributes::CSerializableNamedAttributes(Containers::CNamedAttributes& attributes)
    : m_attributes(attributes)
{}

bool CSerializableNamedAttributes::SerializeTo(IWriteDataStream& stream) const
{
  return CNamedAttributesSerializer(m_attributes).SerializeTo(stream);
}

bool CSerializableNamedAttributes::DeSerializeFrom(const IReadDataStream& stream)
{
  return CNamedAttributesDeSerializer(m_attributes).DeSerializeFrom(stream);
}
} // namespace Korva::Serialization
