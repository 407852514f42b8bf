#pragma once

// The info file of an Audio Unit bundle as this system lays bundles out:
//
//   Name.component/Contents/Info.plist                the info file
//   Name.component/Contents/x86_64-linux/EXEC.so      the executable
//
// The info file is an XML property list whose top dictionary names the
// executable ("CFBundleExecutable", the bundle's name without ".component"
// when absent) and lists the bundle's components under "AudioComponents":
// an array of dictionaries with the "type", "subtype" and "manufacturer"
// codes (strings of up to four characters, first character in the most
// significant byte, shorter codes filled with zero bytes at the low end),
// the "name" ("Maker: Name"), the "factoryFunction" the executable exports,
// and an optional integer "version".
//
// Limits, as the file comes from whoever installed the bundle: at most
// kMaxFileSize bytes and kMaxComponents components; codes of printable
// ASCII only; a factory function must be a C identifier and an executable
// a plain file name. A component that breaks a rule is left out and the
// reason kept in GetProblems(); a file that is no property list of that
// shape is refused whole.
//
// Threads: any; an object is used by one thread at a time.

#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace AU {

struct SAudioComponentEntry
{
  AudioComponentDescription description;
  std::string name;
  std::string factoryFunction;
  int64_t version = 0;

  bool operator==(const SAudioComponentEntry& other) const;
};

class CAUBundleInfo
{
public:
  static constexpr size_t kMaxFileSize = 1024 * 1024;
  static constexpr size_t kMaxComponents = 256;
  static constexpr size_t kMaxTextBytes = 1024;
  static constexpr const char* kBundleExtension = ".component";
  static constexpr const char* kInfoFile = "Contents/Info.plist";
  static constexpr const char* kExecutableFolder = "Contents/x86_64-linux";

  // Reads bundlePath's info file; false (GetError says why) when the folder
  // is no bundle or its info file does not read.
  bool Read(const std::string& bundlePath);
  // The info file's text; defaultExecutable stands in for a missing
  // "CFBundleExecutable".
  bool Parse(const char* text, size_t length, const std::string& defaultExecutable);
  // The info file of what this object holds.
  std::string Format() const;

  const std::string& GetExecutable() const { return m_executable; }
  void SetExecutable(std::string executable) { m_executable = std::move(executable); }
  const std::vector<SAudioComponentEntry>& GetComponents() const { return m_components; }
  void AddComponent(SAudioComponentEntry entry) { m_components.push_back(std::move(entry)); }
  const std::string& GetError() const { return m_error; }
  const std::vector<std::string>& GetProblems() const { return m_problems; }

  // Where the executable of the bundle at bundlePath is.
  std::string GetModulePath(const std::string& bundlePath) const;
  // The bundle's name without its folder and ".component".
  static std::string BundleName(const std::string& bundlePath);

  // A code's text: its bytes from the most significant, up to a zero byte.
  static std::string CodeText(uint32_t code);
  // The code of a text's first four bytes as above (an empty text gives
  // 0); false when a byte outside printable ASCII is among them.
  static bool CodeFromText(const std::string& text, uint32_t& code);

private:
  bool Fail(std::string why);

  std::string m_executable;
  std::vector<SAudioComponentEntry> m_components;
  std::string m_error;
  std::vector<std::string> m_problems;
};

} // namespace AU
