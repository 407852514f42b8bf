#pragma once

#include <string>

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;

// The file name of the engine's setup, in the user's preferences folder.
inline constexpr const char* kAudioMIDISetupFileName = "audio-midi-setup.xml";
// The largest setup file read: a setup is a few kilobytes.
inline constexpr unsigned long long kMaxAudioMIDISetupBytes = 1ULL << 20;

// What loading the setup found.
struct SAudioMIDISetupLoad
{
  enum EResult
  {
    kLoaded,
    // No file: a first start.
    kMissing,
    // A setup document without every main key, or with a value out of
    // range (a damaged file, or one of another version): read as far as it
    // goes, and a copy of the file kept beside it.
    kIncomplete,
    // Not a setup (a folder, too large, not XML, another root): the engine
    // keeps its settings and the file was moved aside.
    kUnreadable,
  };
  EResult result = kMissing;
  // Why it was not read, for messages ("" when loaded or missing).
  std::string problem;
  // Where an unreadable file was moved, or an incomplete one copied (""
  // when it stayed alone, or could not be moved or copied).
  std::string keptAs;
};

// Writes the engine's setup to path. The file is replaced only when the
// engine wrote every value and the new document was written in full (it
// goes to a temporary file, synced, renamed over the old one), so a failure
// never loses the setup saved before. A setup that is a link stays one: the
// file it names is replaced. problem, when given, receives why it
// failed. Main thread.
bool SaveAudioMIDISetup(CAudioMIDIEngine& engine, const char* path, std::string* problem = nullptr);
// Reads the setup at path into the engine. False, with the engine's
// settings untouched, when the file is missing or is no setup document;
// false also when the engine found it incomplete or out of range (the caller
// then offers the audio preferences). Main thread.
bool LoadAudioMIDISetup(CAudioMIDIEngine& engine, const char* path);
// The same, telling what was found. An unreadable file is renamed aside
// ("audio-midi-setup.xml.unreadable", then "-2" and on), and an incomplete
// one copied aside ("audio-midi-setup.xml.incomplete", ...), so the next
// save does not overwrite what the user may still want.
SAudioMIDISetupLoad LoadAudioMIDISetupFile(CAudioMIDIEngine& engine, const char* path);
} // namespace KorvaExt::StandAlonePlugin
