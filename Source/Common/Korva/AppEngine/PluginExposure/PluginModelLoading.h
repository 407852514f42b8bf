#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"

namespace Korva::Audio::Plugin {
class IPluginGUIConnections;
} // namespace Korva::Audio::Plugin

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
class CSkinModel;

// Builds the plug-in's own model file into model in two passes, so that only
// what the file refers to is exposed: the pre-pass collects the identifiers
// into the model's exposure; the plug-in's objects are exposed under it
// (no commands, no polling), then the exposed objects of the shared and the
// global model (either may be null); only then is the file parsed for real,
// when every identifier it refers to exists. The plug-in variables are
// defined first and the hook (may be null) is called with the factory and
// the path before the pre-pass. False when either pass failed: a failed
// pre-pass exposes nothing and parses nothing. Messages go to log; nothing
// added is removed on failure (the caller drops a model whose log holds
// errors). Runs on the model's thread; parser and factory live for the call.
bool LoadPluginModel(const char* path, CSkinModel& model, Audio::Plugin::IPluginGUIConnections& connections,
                     Core::IMessageLog& log, CSkinModel* sharedModel, CSkinModel* globalModel,
                     Audio::Plugin::PluginCreationRecord::Hook prepare);

// The same for the shared and the global model, without the plug-in's
// objects: the two models given (either may be null) are shared in their
// place.
bool LoadSharedPluginModel(const char* path, CSkinModel& model, Audio::Plugin::IPluginGUIConnections& connections,
                           Core::IMessageLog& log, CSkinModel* firstModel, CSkinModel* secondModel,
                           Audio::Plugin::PluginCreationRecord::Hook prepare);

} // namespace Korva::AppEngine
