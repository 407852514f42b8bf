#include "Platform/AudioUnit/AudioComponents.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace AU {

struct SAudioComponent
{
  AudioComponentDescription description;
  std::string name;
  AudioComponentFactoryFunction factory = nullptr;
};

namespace {
struct SRegistry
{
  std::mutex lock;
  // A list: components keep their address while others come and go.
  std::list<SAudioComponent> components;
};

SRegistry& Registry()
{
  static SRegistry registry;
  return registry;
}

bool Matches(const AudioComponentDescription& wanted, const AudioComponentDescription& found)
{
  return (wanted.componentType == 0 || wanted.componentType == found.componentType) &&
         (wanted.componentSubType == 0 || wanted.componentSubType == found.componentSubType) &&
         (wanted.componentManufacturer == 0 || wanted.componentManufacturer == found.componentManufacturer);
}
} // namespace

AudioComponent AudioComponentRegister(const AudioComponentDescription& description, const std::string& name,
                                      AudioComponentFactoryFunction factory)
{
  if (factory == nullptr)
    return nullptr;
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  registry.components.push_back({description, name, factory});
  return &registry.components.back();
}

void AudioComponentUnregisterFactory(AudioComponentFactoryFunction factory)
{
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  registry.components.remove_if([&](const SAudioComponent& component) { return component.factory == factory; });
}

AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription& description)
{
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  auto at = registry.components.begin();
  if (previous != nullptr)
  {
    at = std::find_if(registry.components.begin(), registry.components.end(),
                      [&](const SAudioComponent& component) { return &component == previous; });
    if (at == registry.components.end())
      return nullptr;
    ++at;
  }
  for (; at != registry.components.end(); ++at)
    if (Matches(description, at->description))
      return &*at;
  return nullptr;
}

OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription& description)
{
  if (component == nullptr)
    return kAudioUnitErr_InvalidParameter;
  description = component->description;
  return noErr;
}

OSStatus AudioComponentCopyName(AudioComponent component, std::string& name)
{
  if (component == nullptr)
    return kAudioUnitErr_InvalidParameter;
  name = component->name;
  return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentPlugInInterface** instance)
{
  if (component == nullptr || instance == nullptr)
    return kAudioUnitErr_InvalidParameter;
  *instance = nullptr;
  AudioComponentPlugInInterface* block = component->factory(&component->description);
  if (block == nullptr)
    return kAudioUnitErr_InvalidParameter;
  const OSStatus opened = block->Open(block, block);
  if (opened != noErr)
  {
    block->Close(block);
    return opened;
  }
  *instance = block;
  return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentPlugInInterface* instance)
{
  return instance != nullptr ? instance->Close(instance) : noErr;
}

} // namespace AU
