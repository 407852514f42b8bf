#pragma once

#include <cstdint>

#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginConfigHolder.h"

namespace Korva::Audio::Plugin {

namespace Detail {
// Holds the shared configuration so that it exists before the internals
// built over it and goes only after them.
struct SSharedConfigMember
{
  SSharedConfigMember(const IPackageInfo* package, uint32_t flags) : holder(package, flags) {}
  CSharedAudioPluginConfigHolder holder;
};
} // namespace Detail

// The internals of a built-in component ("Builtin"): built from a creation
// record over the configuration that every instance of the same component
// and layout (flags, ESharedConfigFlags) in the process shares; the last
// instance gone releases it.
class CSharedAudioPluginInternals : private Detail::SSharedConfigMember, public CAudioPluginInternals
{
public:
  CSharedAudioPluginInternals(const PluginCreationRecord& record, const char* formatName, uint32_t flags);

  // The shared configuration's key (title, name and layout).
  const char* GetConfigurationKey() const { return holder.GetKey(); }
};

} // namespace Korva::Audio::Plugin
