/*
 * Keeps one process-wide list of parameter-event listeners and reaches a unit's parameters through
 * its selector lookup. A notification reads the parameter's value from the unit, then hands event
 * and value to the listeners in the order they were added. Setting and getting ask the unit's
 * block for a method and call it through the signature that belongs to the selector. One mutex
 * guards the list; the parameter calls take no lock here.
 */
#include "Platform/AudioUnit/AUEvents.h"

#include "Platform/AudioUnit/AudioComponentPlugIn.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace AU {
namespace {
struct SListeners
{
  std::mutex lock;
  std::vector<std::pair<AUEventListenerProc, void*>> entries;
};

SListeners& Listeners()
{
  static SListeners listeners;
  return listeners;
}
} // namespace

void AUEventListenerAdd(AUEventListenerProc proc, void* userData)
{
  SListeners& listeners = Listeners();
  const std::lock_guard<std::mutex> guard(listeners.lock);
  listeners.entries.emplace_back(proc, userData);
}

void AUEventListenerRemove(AUEventListenerProc proc, void* userData)
{
  SListeners& listeners = Listeners();
  const std::lock_guard<std::mutex> guard(listeners.lock);
  // Erases each equal pair, so a listener added twice goes with one call; an unknown pair changes
  // nothing.
  std::erase(listeners.entries, std::make_pair(proc, userData));
}

OSStatus AUEventListenerNotify(const AudioUnitEvent& event)
{
  // Stays 0 if the event names no unit or the unit offers no get method; the listeners are called
  // all the same.
  AudioUnitParameterValue value = 0.0f;
  if (event.mParameter.mAudioUnit != nullptr)
    AudioUnitGetParameter(event.mParameter.mAudioUnit, event.mParameter.mParameterID, event.mParameter.mScope,
                          event.mParameter.mElement, &value);
  SListeners& listeners = Listeners();
  // Held during the calls and not recursive: a listener must not add, remove or notify from its
  // callback.
  const std::lock_guard<std::mutex> guard(listeners.lock);
  for (const auto& [proc, userData] : listeners.entries)
    proc(userData, event, value);
  return noErr;
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, uint32_t bufferOffset)
{
  // A null unit and a unit without this method end the same way, as an invalid parameter.
  const auto method =
      unit != nullptr ? reinterpret_cast<AUSetParameterMethod>(unit->Lookup(kAudioUnitSetParameterSelect)) : nullptr;
  return method != nullptr ? method(unit, id, scope, element, value, bufferOffset) : kAudioUnitErr_InvalidParameter;
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue* value)
{
  const auto method =
      unit != nullptr ? reinterpret_cast<AUGetParameterMethod>(unit->Lookup(kAudioUnitGetParameterSelect)) : nullptr;
  return method != nullptr && value != nullptr ? method(unit, id, scope, element, value)
                                               : kAudioUnitErr_InvalidParameter;
}
} // namespace AU
