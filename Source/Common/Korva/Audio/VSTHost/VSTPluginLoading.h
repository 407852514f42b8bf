#pragma once

#include <cstdint>
#include <string>

namespace VST2 {
struct AEffect;
}

namespace Korva::Audio::PluginHost {
class CPluginBundle;
}

namespace Korva::Audio::VSTHost {

class CVSTPluginAdapter;

// The module's entry point: "VSTPluginMain", else "main"; null when it has
// neither.
using VSTEntryPoint = VST2::AEffect* (*)(intptr_t (*)(VST2::AEffect*, int32_t, int32_t, intptr_t, void*, float));
VSTEntryPoint FindVSTEntryPoint(PluginHost::CPluginBundle* bundle);

// Calls the entry point under the process-wide entry lock, so plug-ins are
// created one at a time and audioMasterCurrentId answers uniqueID during the
// call (0 outside it). Null when the entry gives no effect or one that is
// not a VST2 effect (wrong magic, no dispatcher).
VST2::AEffect* CallVSTEntryPoint(VSTEntryPoint entry, int32_t uniqueID);

// Closes the effect (effClose) under the same entry lock. Plug-ins keep
// lists of their instances that their entry point and their effClose both
// change (DPF's do), expecting a host to call the two on one thread; ours
// may close on another thread than the one that creates (retired plug-ins
// are freed on any thread but the audio thread). The lock is a leaf: the
// plug-in's callbacks from these two calls reach no adapter.
void CloseVSTEffect(VST2::AEffect* effect);

// The answer of audioMasterCurrentId.
int32_t GetVSTCurrentIdAnswer();

// Loads the module at path and opens its plug-in (for a shell, the
// sub-plug-in uniqueID); null when any step fails, and then problem, when
// given, says which (the module's load, its missing entry point, an entry
// that gave no effect). The caller owns the adapter.
CVSTPluginAdapter* OpenVSTPlugin(const char* path, int32_t uniqueID, std::string* problem = nullptr);

// Why a module that loaded gives no effect: its entry point is missing, or
// it answered with nothing a VST2 host can use.
inline constexpr const char* kNoVSTEntryPoint = "the module has no entry point (VSTPluginMain or main)";
inline constexpr const char* kNoVSTEffect = "the module's entry point gave no VST2 plug-in";

// Whether the module's plug-in (or shell sub-plug-in) has uniqueID: it is
// opened and closed again.
bool VSTBundleHasUniqueID(const char* path, int32_t uniqueID);

} // namespace Korva::Audio::VSTHost
