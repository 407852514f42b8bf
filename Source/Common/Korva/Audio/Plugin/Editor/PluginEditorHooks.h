#pragma once

namespace Korva::DataModel::Objects {
class IDynamicPropertyValue;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::Plugin {

class CAudioPluginCoreWrapper;
class CAudioPluginInternalsBase;
class ICustomPluginGUI;

// Makers that higher layers install into the framework, once per process,
// for what the framework may not build itself: the skin editor of plug-ins
// that have none of their own, and the built-in plug-in property value that
// holds a plug-in inside one of its own custom properties. Installing null
// removes a maker; the makers may be installed and read on any thread.

// A new editor, owned by the caller.
using DefaultEditorMaker = ICustomPluginGUI* (*)();
void InstallDefaultEditorMaker(DefaultEditorMaker maker);
DefaultEditorMaker GetDefaultEditorMaker();

// A new property value holding plugin, which it owns from then on (it
// deletes it when it cannot make a value, and returns null then).
using SelfPluginValueMaker = DataModel::Objects::IDynamicPropertyValue* (*)(CAudioPluginCoreWrapper* plugin);
void InstallSelfPluginValueMaker(SelfPluginValueMaker maker);

// A property value holding internals as a plug-in, or null without a maker.
DataModel::Objects::IDynamicPropertyValue* MakeSelfPluginValue(CAudioPluginInternalsBase& internals);

} // namespace Korva::Audio::Plugin
