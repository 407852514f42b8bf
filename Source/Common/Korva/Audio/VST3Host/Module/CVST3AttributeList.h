#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Korva::Audio::VST3Host {
// Named values a component and its controller pass each other in messages
// (the host creates the lists on their request). Not thread-safe: a list
// belongs to the message that carries it.
class CVST3AttributeList final : public TVST3Object<Steinberg::Vst::IAttributeList>
{
public:
  Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) override;
  Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override;
  Steinberg::tresult PLUGIN_API setFloat(AttrID id, double value) override;
  Steinberg::tresult PLUGIN_API getFloat(AttrID id, double& value) override;
  Steinberg::tresult PLUGIN_API setString(AttrID id, const Steinberg::Vst::TChar* string) override;
  Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                          Steinberg::uint32 sizeInBytes) override;
  Steinberg::tresult PLUGIN_API setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
  Steinberg::tresult PLUGIN_API getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

private:
  ~CVST3AttributeList() override = default;
  using CValue = std::variant<Steinberg::int64, double, std::u16string, std::vector<uint8_t>>;
  std::map<std::string, CValue> m_values;
};

// A message between a component and its controller.
class CVST3Message final : public TVST3Object<Steinberg::Vst::IMessage>
{
public:
  CVST3Message();
  Steinberg::FIDString PLUGIN_API getMessageID() override { return m_id.c_str(); }
  void PLUGIN_API setMessageID(Steinberg::FIDString id) override { m_id = id != nullptr ? id : ""; }
  Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return m_attributes.Get(); }

private:
  ~CVST3Message() override = default;
  std::string m_id;
  TVST3Ptr<CVST3AttributeList> m_attributes;
};
} // namespace Korva::Audio::VST3Host
