#pragma once

// The AU deliverables' factory function: the plug-in interface block whose
// lookup answers the selectors of the component type ('aumf' and 'aumi'
// add MIDI, 'aumu' adds MIDI and the instrument's notes), and whose open
// constructs the unit through the deliverable's creation function.

#include "Platform/AudioUnit/AudioComponentPlugIn.h"
#include "Platform/AudioUnit/ComponentManager.h"

namespace KorvaExt::AUPlugin {
class CAUPlug;

// Creates the deliverable's unit for a description; the caller owns it.
using TCreateUnit = CAUPlug* (*)(const AU::AudioComponentDescription& description);

enum class ELookupKind
{
  kBase,
  kMIDIEffect,
  kMusicDevice,
};
ELookupKind LookupKindOfType(uint32_t componentType);

// Null for a null description. The block is released by its close method
// (which destroys the unit); a block never opened is released by
// ReleaseAUPlugInInterface.
AU::AudioComponentPlugInInterface* MakeAUPlugInInterface(const AU::AudioComponentDescription* description,
                                                         TCreateUnit create);
void ReleaseAUPlugInInterface(AU::AudioComponentPlugInInterface* block);
// The unit an opened block holds, null before open.
CAUPlug* GetUnitOfPlugInInterface(void* block);

// The component-manager entry over the same block: open makes and opens a
// block for the request's description into *storage, close closes and
// releases it, "can do" answers 1 for the requests below, version is the
// unit's; the unit's requests go to the block's methods (those without
// float arguments: the instrument's start and stop note are not taken).
// Malformed requests answer paramErr, unknown ones badComponentSelector;
// no exception leaves.
AU::ComponentResult DispatchComponentRequest(AU::ComponentParameters* params, void** storage, TCreateUnit create);
} // namespace KorvaExt::AUPlugin
