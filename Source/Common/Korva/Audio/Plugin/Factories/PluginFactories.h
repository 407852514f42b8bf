#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"

namespace Korva::Audio::Plugin {

class IAudioPluginDataPath;

// A factory's own way to make its editor over the plug-in's data paths.
using EditorCreator = ICustomPluginGUI* (*)(const IAudioPluginDataPath& paths);

// The editor of a plug-in with these data paths: none unless its default
// skin file exists, else what create makes, or without create what the
// installed default editor maker makes (none without either).
ICustomPluginGUI* CreatePluginEditor(const IAudioPluginDataPath& paths, EditorCreator create);

// Fills record for the product's own factories: the defaults, then core,
// package and the product's options; the editor is decided over the module
// layout of package under roots.
void FillProductCreationRecord(PluginCreationRecord& record, DSP::IFilter* core, const IPackageInfo& package,
                               EditorCreator create, const SPluginPathRoots& roots);

// Fills record for a built-in component: the defaults, then core, package
// and the options registered with the factory; the editor is decided over
// the component layout of package under roots, creating no folder.
void FillBuiltinCreationRecord(PluginCreationRecord& record, DSP::IFilter* core, const IPackageInfo& package,
                               const PluginOptions& options, EditorCreator create, const SPluginPathRoots& roots);

} // namespace Korva::Audio::Plugin
