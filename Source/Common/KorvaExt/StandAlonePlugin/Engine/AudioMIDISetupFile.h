#pragma once

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;

// The file name of the engine's setup, in the user's preferences folder.
inline constexpr const char* kAudioMIDISetupFileName = "audio-midi-setup.xml";

// Writes the engine's setup to path. The file is replaced only when the
// engine wrote every value and the new document was written in full (it
// goes to a temporary file renamed over the old one), so a failure never
// loses the setup saved before. Main thread.
bool SaveAudioMIDISetup(CAudioMIDIEngine& engine, const char* path);
// Reads the setup at path into the engine. False, with the engine's
// settings untouched, when the file is missing or is no document; false
// also when the engine found it incomplete or out of range (the caller then
// offers the audio preferences). Main thread.
bool LoadAudioMIDISetup(CAudioMIDIEngine& engine, const char* path);
} // namespace KorvaExt::StandAlonePlugin
