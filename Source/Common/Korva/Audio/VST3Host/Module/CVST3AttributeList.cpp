/*
 * Stores attributes by name and hands them back by type. A setter replaces whatever the name held,
 * even a value of another type, and the variant's active alternative then records the new type. A
 * getter looks the name up and checks that alternative; it converts nothing, so after
 * setFloat("gain", 1.0) getInt("gain") answers kResultFalse. Setters turn down bad arguments
 * before they change the map.
 */
#include "Korva/Audio/VST3Host/Module/CVST3AttributeList.h"

#include <cstring>

namespace Korva::Audio::VST3Host {
namespace {

// The map's key is a std::string, and building one from a null pointer is undefined, so each
// method asks here before it uses the id.
bool IsValidId(const char* id)
{
  return id != nullptr;
}
} // namespace

Steinberg::tresult PLUGIN_API CVST3AttributeList::setInt(AttrID id, Steinberg::int64 value)
{
  if (!IsValidId(id))
    return Steinberg::kInvalidArgument;
  m_values[id] = value;
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::getInt(AttrID id, Steinberg::int64& value)
{
  if (!IsValidId(id))
    return Steinberg::kInvalidArgument;
  const auto found = m_values.find(id);
  // A missing name and a value of another type get the same answer, and the caller's value stays
  // as it was.
  if (found == m_values.end() || !std::holds_alternative<Steinberg::int64>(found->second))
    return Steinberg::kResultFalse;
  value = std::get<Steinberg::int64>(found->second);
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::setFloat(AttrID id, double value)
{
  if (!IsValidId(id))
    return Steinberg::kInvalidArgument;
  m_values[id] = value;
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::getFloat(AttrID id, double& value)
{
  if (!IsValidId(id))
    return Steinberg::kInvalidArgument;
  const auto found = m_values.find(id);
  if (found == m_values.end() || !std::holds_alternative<double>(found->second))
    return Steinberg::kResultFalse;
  value = std::get<double>(found->second);
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::setString(AttrID id, const Steinberg::Vst::TChar* string)
{
  if (!IsValidId(id) || string == nullptr)
    return Steinberg::kInvalidArgument;
  // Copies up to the terminating zero, so the caller's buffer need not outlive the call.
  m_values[id] = std::u16string(reinterpret_cast<const char16_t*>(string));
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::getString(AttrID id, Steinberg::Vst::TChar* string,
                                                           Steinberg::uint32 sizeInBytes)
{
  if (!IsValidId(id) || string == nullptr)
    return Steinberg::kInvalidArgument;
  const auto found = m_values.find(id);
  if (found == m_values.end() || !std::holds_alternative<std::u16string>(found->second))
    return Steinberg::kResultFalse;
  const std::u16string& text = std::get<std::u16string>(found->second);
  // The size comes in bytes, the text in characters: 8 bytes make a capacity of 4, so "hello" is
  // returned as "hel" and a zero, still with kResultOk.
  const size_t capacity = sizeInBytes / sizeof(Steinberg::Vst::TChar);
  // Sizes 0 and 1 have no room for the terminator, and capacity - 1 below would wrap round to a
  // huge count.
  if (capacity == 0)
    return Steinberg::kInvalidArgument;
  const size_t count = std::min(text.size(), capacity - 1);
  std::memcpy(string, text.data(), count * sizeof(Steinberg::Vst::TChar));
  string[count] = 0;
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes)
{
  // Null data with size 0 is accepted and stores an empty vector, which getBinary later finds as a
  // value of size 0.
  if (!IsValidId(id) || (data == nullptr && sizeInBytes > 0))
    return Steinberg::kInvalidArgument;
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_values[id] = std::vector<uint8_t>(bytes, bytes + sizeInBytes);
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3AttributeList::getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes)
{
  if (!IsValidId(id))
    return Steinberg::kInvalidArgument;
  const auto found = m_values.find(id);
  if (found == m_values.end() || !std::holds_alternative<std::vector<uint8_t>>(found->second))
    return Steinberg::kResultFalse;
  const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(found->second);
  // Lends the stored bytes without a copy: the pointer holds until this name is set again or the
  // list is destroyed.
  data = bytes.data();
  sizeInBytes = static_cast<Steinberg::uint32>(bytes.size());
  return Steinberg::kResultOk;
}

CVST3Message::CVST3Message() : m_attributes(new CVST3AttributeList()) {}
} // namespace Korva::Audio::VST3Host
