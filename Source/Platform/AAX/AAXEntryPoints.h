#pragma once

// The entry points an AAX bundle exports, in the form our stand-in host
// calls them: the host hands its collection to ACFRegisterPlugin directly
// (on the platform the SDK builds it around the host's definition object).

#include "Platform/AAX/AAXDescriptionInterfaces.h"

namespace AAX {
using ACFStartupProc = Result (*)(void* host);
using ACFShutdownProc = Result (*)();
using ACFRegisterPluginProc = Result (*)(void* host, AAX_ICollection* collection);
using ACFRegisterComponentProc = Result (*)(void* host, uint32_t index, void** definition);
using ACFGetClassFactoryProc = Result (*)(void* host, const void* classId, const void* interfaceId, void** factory);
using ACFCanUnloadNowProc = Result (*)(void* host);
using ACFGetSDKVersionProc = Result (*)(uint64_t* version);

// The stand-in's version, reported by ACFGetSDKVersion.
constexpr uint64_t kStandInSDKVersion = 0x0002000000000000ull;
} // namespace AAX
