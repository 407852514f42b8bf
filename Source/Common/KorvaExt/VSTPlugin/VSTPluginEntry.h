#pragma once

#include "Platform/VST2/VST2Interface.h"

#include <cstdint>

namespace Korva::Audio::Plugin {
struct PluginCreationRecord;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VSTPlugin {

// Fills the creation record from the deliverable's definition (the core,
// editor, product and package information, options and hook).
using FillCreationRecord = void (*)(Korva::Audio::Plugin::PluginCreationRecord& record);

// What a deliverable's VSTPluginMain does: asks the host's version (0: no
// instance), creates the effect from the record fill gives and answers its
// AEffect with the dispatcher and processing functions installed; null
// when anything fails. No exception leaves it, nor any function it
// installs: a host call that throws answers 0 (and processes silence).
VST2::AEffect* CreateVSTPlugInstance(VST2::HostCallback host, int32_t uniqueId, FillCreationRecord fill);

// The four-character id with its first character in the top byte.
constexpr int32_t MakeUniqueID(const char (&code)[5])
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

} // namespace KorvaExt::VSTPlugin
