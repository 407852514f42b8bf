#pragma once

// The older component-manager interface, as far as a unit's entry takes
// it: one entry function called with a parameter block for every request.
// This stand-in passes a request's arguments in call order (the platform
// packs them in reverse), and the open request's argument is the
// description of the component being opened (the platform passes the new
// instance, from which the description is read).

#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <cstdint>

namespace AU {

using ComponentResult = int32_t;

enum EComponentSelector : int16_t
{
  kComponentOpenSelect = -1,
  kComponentCloseSelect = -2,
  kComponentCanDoSelect = -3,
  kComponentVersionSelect = -4,
};

constexpr ComponentResult badComponentSelector = static_cast<ComponentResult>(0x80008002u);

struct ComponentParameters
{
  static constexpr int kMaxParams = 8;
  uint8_t flags = 0;
  uint8_t paramSize = 0; // bytes of params used
  int16_t what = 0;      // the selector
  intptr_t params[kMaxParams] = {};
};

// A module's entry ("CAUPlugEntry"); storage is the instance's slot, which
// the entry fills at open and empties at close.
using ComponentEntryFunction = ComponentResult (*)(ComponentParameters* params, void** storage);

} // namespace AU
