#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace Korva::Audio::PluginHost {

// The signature of a plug-in file as the scan lists keep it: its size in
// bytes, the whole seconds of its status-change time and of its modification
// time, joined by '-' (what `stat -c '%s-%Z-%Y'` prints). Empty when stat
// fails.
std::string GetScanFileSignature(const char* path);

// What a scan list holds: the plug-in files (or Audio Unit identifiers) met
// by a pass, each with its file signature and whether inspecting it failed
// for good, so that later passes skip it until its file changes.
class CScannedList
{
public:
  struct SEntry
  {
    std::string signature;
    bool failed = false;
  };
  using Entries = std::map<std::string, SEntry, std::less<>>;

  // Stores a copy unless key is null, empty or already present (the first
  // entry of a key counts). True when stored.
  bool Add(const char* key, const char* signature, bool failed = false);
  // Present, and either no signature asked (null or empty), or none stored,
  // or the stored one equals it. A null key is never contained.
  bool Contains(const char* key, const char* signature) const;
  // The entry of key, or null.
  const SEntry* Find(const char* key) const;
  void Clear() { m_entries.clear(); }
  bool IsEmpty() const { return m_entries.empty(); }
  size_t GetCount() const { return m_entries.size(); }
  // In byte order of the keys.
  const Entries& GetEntries() const { return m_entries; }

private:
  Entries m_entries;
};

// One line of a scan list: the key, TAB, the signature, and TAB "failed" for
// a file given up on, then LF. Backslash, TAB, CR and LF inside the key and
// the signature are written as "\\", "\t", "\r" and "\n", so that any path
// reads back exactly; other bytes stand as they are.
std::string FormatScannedListLine(std::string_view key, std::string_view signature, bool failed);
// Adds the entry of one line (without its LF) to list. The fields are split
// at TAB: the key, the signature, then an optional "failed" mark; further
// fields are ignored, a line without TAB has an empty signature, and each
// field ends at a NUL byte as a C text would.
void AddScannedListLine(std::string_view line, CScannedList& list);
// Every line of text; a last line without LF is taken whole.
void ParseScannedList(std::string_view text, CScannedList& list);
// Reads the list file at path into list; false when it cannot be opened (a
// missing file reads as an empty list).
bool ReadScannedList(const char* path, CScannedList& list);

// The list file being rewritten: every line is flushed as it is written, so
// a crash of the process loses nothing already listed.
class ListFileWriter
{
public:
  ListFileWriter() = default;
  ~ListFileWriter() { Close(); }
  ListFileWriter(const ListFileWriter&) = delete;
  ListFileWriter& operator=(const ListFileWriter&) = delete;

  // Opens path for writing, emptying it; false when it cannot be opened.
  bool Open(const char* path);
  bool IsOpen() const { return m_file != nullptr; }
  // Writes one line and flushes; true when it was written whole.
  bool Write(const char* key, const char* signature, bool failed = false);
  void Close();

private:
  std::FILE* m_file = nullptr;
};

// The plug-in file a scanner process is inspecting, kept in a file of its own
// while it inspects it: after the process died, the next one knows which
// file brought it down and how often that happened already.
struct SScanInProgress
{
  std::string key;
  std::string signature;
  // How many processes have started inspecting this file so far, less those
  // a stop from outside ended (0: none of them failed on it).
  int tries = 0;
  // Why the last of them ended, when it could tell ("hung", "called exit()");
  // empty for a crash.
  std::string reason;

  bool IsSet() const { return !key.empty(); }
};
// The file's one line: the key, the signature, the tries and the reason,
// separated by TAB and escaped as in the lists.
std::string FormatScanInProgress(const SScanInProgress& progress);
// False when text names no plug-in file.
bool ParseScanInProgress(std::string_view text, SScanInProgress& progress);
// False when the file is missing or names no plug-in file.
bool ReadScanInProgress(const char* path, SScanInProgress& progress);
// Replaces the file's content; an unset progress empties it.
bool WriteScanInProgress(const char* path, const SScanInProgress& progress);

// The in-progress file held open by the scanner, rewritten twice per plug-in
// file. It is overwritten in place from its start and never truncated: the
// readers take its first line only, and a file truncated and written again
// makes the file system push it to disk at every close.
class CScanInProgressFile
{
public:
  CScanInProgressFile() = default;
  ~CScanInProgressFile() { Close(); }
  CScanInProgressFile(const CScanInProgressFile&) = delete;
  CScanInProgressFile& operator=(const CScanInProgressFile&) = delete;

  bool Open(const char* path);
  // From any thread; an unset progress leaves an empty first line.
  bool Write(const SScanInProgress& progress);
  void Close();

private:
  int m_descriptor = -1;
};

} // namespace Korva::Audio::PluginHost
