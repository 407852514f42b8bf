#pragma once

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValueFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Containers/IConstIterator.h"

namespace Korva::Audio::PluginHost {

// Walks the plug-ins of one file (one, or several for a shell) or, for Audio
// Units, the registered components. Start opens the file and may throw; the
// current factory is valid until Next.
using IAudioPluginFactoryIterator = Containers::IConstIterator<IAudioPluginPropertyValueFactory>;

// What the scanner needs of a plug-in format: where its plug-ins are
// installed, which files are its plug-ins, and an iterator over the plug-ins
// of one file. The format hosts implement it and register it below; const
// operations are called from the scanner's threads.
class IScanPluginFormat
{
public:
  // The default search folders, separated by ';' (empty: none).
  virtual const char* GetDefaultFolders() const = 0;
  // The extension of its plug-in files without the dot ("so", "vst3"),
  // compared exactly; empty for a format without files.
  virtual const char* GetExtension() const = 0;
  // Whether the folder walk takes path, whose extension matched, as a plug-in
  // file. A folder with the extension is taken only when this says so, and
  // is never walked into.
  virtual bool IsPluginFile(const char* path) const = 0;
  // A new iterator over the plug-ins of path (null for a format without
  // files), not started yet; owned by the caller. The Audio Unit format has
  // no files: with a null path it answers the system's list of units, and
  // with a unit's id (from that list) an iterator that opens that unit.
  virtual IAudioPluginFactoryIterator* CreateIterator(const char* path) const = 0;
  // The signature the scan list keeps for the plug-in file path, which tells
  // whether it changed since it was listed: by default the file's own
  // (GetScanFileSignature); a format whose plug-in files are bundle folders
  // gives its module's, whose changes the folder's time stamps miss.
  virtual Core::CCharString GetFileSignature(const char* path) const;
  // Called in the process that reads the records, when a scan of the cache
  // in outputFolder has ended and before its records are read: a format
  // whose values open only files from its folders and from the scanned ones
  // learns the scanned files here. Nothing by default.
  virtual void OnScanEnded(const char* outputFolder) const;
  virtual ~IScanPluginFormat() = default;
};

// The three formats the scanner knows, in the order of its passes.
enum class EScanFormat
{
  kAudioUnit,
  kVST,
  kVST3
};

// The process-wide formats the scanner drives, one per kind: the VST2 and
// VST3 hosts register theirs from a static initialiser of their own library
// (the format object lives as long as the process). The first registration
// of a kind stays; always true, so it can initialise a static. Like the named
// entry points, it has no lock: it is filled before main.
bool RegisterScanPluginFormat(EScanFormat kind, const IScanPluginFormat* format);
// The registered format, or null: a kind without one is scanned as a format
// that has no plug-ins (Audio Units in a program without the AU host).
const IScanPluginFormat* GetScanPluginFormat(EScanFormat kind);
// OnScanEnded of every registered format.
void NotifyScanEnded(const char* outputFolder);

} // namespace Korva::Audio::PluginHost
