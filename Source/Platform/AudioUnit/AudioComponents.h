#pragma once

// The system's list of audio components, as a host finds and opens them.
// Components come from two places: the bundles installed in the component
// folders (AudioComponentGetFolders; each bundle's info file names its
// components and the factory function its executable exports, see
// CAUBundleInfo), read when the list is first asked and again on
// AudioComponentRefreshFolders; and components a program registers with
// their factory function directly. They are found by description (zero
// fields match anything) and instantiated into an opened plug-in interface
// block; a bundle's executable is loaded (dlopen) when one of its
// components is first instantiated, and stays loaded.
//
// Threads: any; the list is locked. An asynchronous instantiation's
// completion runs on a thread of the list's own when the executable has to
// be loaded first, else inside the call.

#include "Platform/AudioUnit/AudioComponentPlugIn.h"

#include <functional>
#include <string>
#include <vector>

namespace AU {

// A registered component; null for none. Components stay registered (and
// their address valid) until the program ends, except those removed with
// AudioComponentUnregisterFactory.
using AudioComponent = const struct SAudioComponent*;

AudioComponent AudioComponentRegister(const AudioComponentDescription& description, const std::string& name,
                                      AudioComponentFactoryFunction factory);
// Removes every component registered with that factory.
void AudioComponentUnregisterFactory(AudioComponentFactoryFunction factory);

// The folders bundles are installed in, in search order: "$HOME/.au",
// "/usr/local/lib/au", "/usr/lib/au" (the user's own first, as the VST3
// folders of this system).
std::vector<std::string> AudioComponentGetFolders();
// Reads the folders again: components of bundles added since are
// registered; those already registered stay.
void AudioComponentRefreshFolders();
// Registers the components of the bundle at path, once each; the count of
// its components now registered, or -1 (error says why) when the bundle
// does not read.
int AudioComponentRegisterBundle(const std::string& bundlePath, std::string* error);
// The bundle a component came from; "" for one registered with its factory.
std::string AudioComponentGetBundlePath(AudioComponent component);
// Why the component's executable or factory did not load; "" when it did
// or was not tried.
std::string AudioComponentCopyLoadError(AudioComponent component);

// The registered component after previous (null: the first) whose
// description matches.
AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription& description);
OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription& description);
// "Maker: Name" as the platform names components.
OSStatus AudioComponentCopyName(AudioComponent component, std::string& name);
// A new opened instance (its interface block), or an error; loads the
// component's executable first when needed, on the calling thread.
OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentPlugInInterface** instance);
OSStatus AudioComponentInstanceDispose(AudioComponentPlugInInterface* instance);

enum AudioComponentInstantiationOptions : uint32_t
{
  kAudioComponentInstantiation_LoadOutOfProcess = 1,
  kAudioComponentInstantiation_LoadInProcess = 2,
};
// Receives the new instance (owned from then on) and noErr, or null and an
// error.
using AudioComponentInstantiateCompletion = std::function<void(AudioComponentPlugInInterface*, OSStatus)>;
// Instantiates asynchronously: in process, inside the call when the
// executable is loaded already, else on a thread of the list's own once it
// is. This system has no service that hosts units in another process: an
// out-of-process request completes, on that thread, with
// kAudioComponentErr_NotPermitted.
void AudioComponentInstantiate(AudioComponent component, AudioComponentInstantiationOptions options,
                               AudioComponentInstantiateCompletion completion);

} // namespace AU
