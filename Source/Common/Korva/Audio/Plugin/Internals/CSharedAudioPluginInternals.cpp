/*
 * Constructs the internals over a shared configuration, whose holder is the first base and so
 * exists before GetConfiguration is called on it.
 */
#include "Korva/Audio/Plugin/Internals/CSharedAudioPluginInternals.h"

namespace Korva::Audio::Plugin {

CSharedAudioPluginInternals::CSharedAudioPluginInternals(const PluginCreationRecord& record, const char* formatName,
                                                         uint32_t flags)
    : Detail::SSharedConfigMember(record.packageInfo, flags),
      CAudioPluginInternals(record, formatName, holder.GetConfiguration())
{}

} // namespace Korva::Audio::Plugin
