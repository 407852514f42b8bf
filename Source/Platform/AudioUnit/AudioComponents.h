#pragma once

// The system's list of audio components, as a host finds and opens them:
// components are registered with their description, name and factory
// function (on the platform the bundles' property lists do this; here the
// host, or a test, registers what it loaded), found by description (zero
// fields match anything) and instantiated into an opened plug-in
// interface block.
//
// Threads: any; the list is locked.

#include "Platform/AudioUnit/AudioComponentPlugIn.h"

#include <string>

namespace AU {

// A registered component; null for none.
using AudioComponent = const struct SAudioComponent*;

AudioComponent AudioComponentRegister(const AudioComponentDescription& description, const std::string& name,
                                      AudioComponentFactoryFunction factory);
// Removes every component registered with that factory.
void AudioComponentUnregisterFactory(AudioComponentFactoryFunction factory);
// The registered component after previous (null: the first) whose
// description matches.
AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription& description);
OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription& description);
// "Maker: Name" as the platform names components.
OSStatus AudioComponentCopyName(AudioComponent component, std::string& name);
// A new opened instance (its interface block), or an error.
OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentPlugInInterface** instance);
OSStatus AudioComponentInstanceDispose(AudioComponentPlugInInterface* instance);

} // namespace AU
