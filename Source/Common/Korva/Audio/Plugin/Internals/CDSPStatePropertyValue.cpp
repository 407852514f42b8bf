/*
 * Holds a state snapshot as an in-memory XML document that others fill and read through stream
 * interfaces. To be saved itself, the document is printed to text and stored as a single string,
 * which loading parses back.
 */
#include "Korva/Audio/Plugin/Internals/CDSPStatePropertyValue.h"

#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <cstring>

namespace Korva::Audio::Plugin {
namespace {
constexpr const char* kDataKey = "data";
constexpr const char* kRootName = "Root";
constexpr int kLayout = 0;

bool IsId(const char* interfaceId, const char* id)
{
  // Compares the text, not the pointers; a null id matches nothing.
  return interfaceId != nullptr && std::strcmp(interfaceId, id) == 0;
}

[[maybe_unused]] const bool s_registered =
    Runtime::RegisterStaticObjectFactory<CDSPStatePropertyValue, DataModel::Objects::IDynamicPropertyValue>();
} // namespace

CDSPStatePropertyValue::CDSPStatePropertyValue()
    : m_data(std::make_unique<Serialization::CXmlDataObject>(kRootName, kLayout))
{}

// Copies the document itself, so refreshing one value's snapshot leaves the other's alone.
CDSPStatePropertyValue::CDSPStatePropertyValue(const CDSPStatePropertyValue& other)
    : m_data(std::make_unique<Serialization::CXmlDataObject>(*other.m_data))
{}

CDSPStatePropertyValue::~CDSPStatePropertyValue() = default;

const void* CDSPStatePropertyValue::GetInterface(const char* interfaceId) const
{
  if (!IsId(interfaceId, kWriteStreamId))
    return nullptr;
  // The cast fixes which base the void pointer addresses; callers must cast back to exactly this
  // interface. The const overload offers only the write stream, the other only the read stream.
  return static_cast<Serialization::IWriteDataStream*>(m_data.get());
}

void* CDSPStatePropertyValue::GetInterface(const char* interfaceId)
{
  if (!IsId(interfaceId, kReadStreamId))
    return nullptr;
  return static_cast<Serialization::IReadDataStream*>(m_data.get());
}

bool CDSPStatePropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  char* text = nullptr;
  const bool printed = m_data->SaveToString(text);
  const bool written = stream.WriteString(kDataKey, printed && text != nullptr ? text : "");
  delete[] text;
  return written;
}

bool CDSPStatePropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  char* text = nullptr;
  if (stream.ReadString(kDataKey, text))
  {
    // Parsed apart, so a text that is not a document leaves the snapshot
    // whole (a failed load would leave the data object without a level).
    auto parsed = std::make_unique<Serialization::CXmlDataObject>(kRootName, kLayout);
    const bool loaded = text != nullptr && parsed->LoadFromString(text, std::strlen(text));
    delete[] text;
    if (loaded)
    {
      // The move destroys the old document, so its context is taken over first; stream pointers
      // obtained earlier from GetInterface are invalid afterwards.
      parsed->SetContext(m_data->GetContext());
      m_data = std::move(parsed);
    }
    return loaded;
  }
  // Without the key, an incremental stream keeps the snapshot and returns true, while a complete
  // one empties it and returns false.
  if (!stream.IsIncremental())
    m_data->Clear();
  return stream.IsIncremental();
}
} // namespace Korva::Audio::Plugin
