#pragma once

// The AU deliverables' factory function: the plug-in interface block whose
// lookup answers the selectors of the component type ('aumf' and 'aumi'
// add MIDI, 'aumu' adds MIDI and the instrument's notes), and whose open
// constructs the unit through the deliverable's creation function.

#include "Platform/AudioUnit/AudioComponentPlugIn.h"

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
} // namespace KorvaExt::AUPlugin
