#pragma once

namespace Korva::Audio::Plugin {
class IPluginGUIConnections;
} // namespace Korva::Audio::Plugin

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::AppEngine {
class CSkinModel;
class ISkinModelExposure;

// Publishes the live state of one plug-in instance in a skin model as
// "dsp.*" objects: thin wrappers over the connections' sources behind timer
// proxies on the model's timer provider, so every notification reaches the
// skin on the model's thread whatever thread changes the source. The
// sources' listeners only store flags. Nothing is copied now; the model owns
// every object made here and the sources must outlive the model's objects.
// With pollValues, parameter proxies read their sources at every tick;
// without it only after the source's change event. Absent sources and ids
// that the exposure hides are skipped. Call on the model's building thread.
void ExposePluginObjects(Audio::Plugin::IPluginGUIConnections& connections, CSkinModel& model,
                         const ISkinModelExposure* exposure, Core::ICommand* inputSettingsCommand,
                         Core::ICommand* outputSettingsCommand, bool pollValues);

} // namespace Korva::AppEngine
