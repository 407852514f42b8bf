#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korva::Audio::PluginHost {
// Whether a plug-in's module file holds every byte its ELF headers ask the
// system's loader to map. The loader maps a program segment that runs past
// the end of a file cut short (a copy or download that stopped) or damaged
// (a program header count or table offset gone wrong), and the process dies
// of SIGBUS when the loader touches the missing pages; so a module is
// checked before it is loaded: its whole program header table, wherever it
// lies, and every loadable segment in it. A damaged count also makes
// headers of whatever follows the table; those the loader reads through
// once the segments are mapped (the table's own, the dynamic section's, the
// TLS image's, the notes it parses) must name memory the segments map, or
// the loader would read wild memory. A header that counts no program
// headers at all is damaged too. A file that is no ELF of this machine's
// class and byte order, or whose headers the loader itself refuses, passes:
// the loader reports those before it maps anything.
//
// file: all of the file's bytes. False, with the problem said ("cut short"
// or "damaged"), for a file cut short or damaged so. Any thread.
bool IsWholeModuleImage(const uint8_t* file, size_t fileSize, std::string& problem);

// The same for the file at the UTF-8 path, of which it reads the ELF
// header and the program header table only: false, with the problem said,
// for a file cut short or one that cannot be read. Any thread but the audio
// thread.
bool IsWholeModuleFile(const std::string& path, std::string& problem);
} // namespace Korva::Audio::PluginHost
