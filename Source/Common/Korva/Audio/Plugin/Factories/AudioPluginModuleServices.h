#pragma once

#include "Korva/Audio/Plugin/Settings/IAudioPluginStaticSettings.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Lifetime/TSingletonInstance.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

// What every plug-in internals of a module shares.

namespace Korva::Audio::Plugin {

class CAudioPluginInternalsBase;
class IPackageInfo;

// The module's message-loop thread, shared by all internals: each holds one
// instance; the first Get starts the thread, the last holder stops it.
using CAudioPluginMessageLoopInstance =
    Core::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase, System::CCriticalSection>;

// The configuration of the product's own module (the module layout over the
// package information of the first call); built once, it serves every later
// caller whatever package it names. It is deleted when the module unloads
// (or the program ends) with no user counted in; otherwise it stays for the
// process.
IAudioPluginStaticSettings& GetModuleAudioPluginConfig(const IPackageInfo* package);
// Counts a user of the module's configuration in (entering) or out: the
// internals made over it, from their construction to their destruction.
void CountModuleAudioPluginConfigUser(bool entering);

// The display name of the standalone program's network audio device: the
// program file name with every ".app" removed, then " Server".
Core::CCharString MakeDefaultServerName(const char* programFileName);
// The same for this process, computed once.
const char* GetDefaultServerName();

} // namespace Korva::Audio::Plugin
