#pragma once

namespace Korva::Audio::PluginHost {
// An entry point another process can ask this program to run by name (the
// scanner child's "PluginsScanExec", started with "--RunLib NAME ...").
using NamedEntryPoint = int (*)(int argc, char** argv);

// Adds name -> entry unless the name is registered already (the first
// registration stays). Always true, so it can initialise a static. Meant for
// static initialisers: the registry has no lock, it is filled before main and
// only read afterwards.
bool RegisterNamedEntryPoint(const char* name, NamedEntryPoint entry);

// The entry registered under name; null for a null or unknown name. Only
// registered entries are found: a name from a command line is never looked up
// among the process's exported symbols, where any function could be called
// with the wrong signature.
NamedEntryPoint FindNamedEntryPoint(const char* name);
} // namespace Korva::Audio::PluginHost
