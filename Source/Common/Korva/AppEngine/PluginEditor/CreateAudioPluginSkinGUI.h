#pragma once

namespace Korva::Audio::Plugin {

class ICustomPluginGUI;

// A new skin editor over the skin widget, owned by the caller (the plug-in
// internals, through the plug-in's creation record).
ICustomPluginGUI* CreateAudioPluginSkinGUI();

} // namespace Korva::Audio::Plugin
