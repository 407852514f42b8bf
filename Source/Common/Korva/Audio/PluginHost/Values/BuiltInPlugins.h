#pragma once

namespace Korva::Runtime {
class IObjectFactory;
} // namespace Korva::Runtime

namespace Korva::Audio::PluginHost {

// The built-in effects a cell may hold: classes registered here are also
// registered in the object registry under the plug-in interface id. A stored
// built-in value names its class by id and only these classes are created
// from it, so stored data cannot make a cell create any other registered
// class (the product's own core among them). Under one lock: any thread
// may register, look up or unregister.
bool RegisterBuiltInPlugin(const char* classId, Runtime::IObjectFactory* factory);
void UnregisterBuiltInPlugin(const char* classId);
bool IsBuiltInPlugin(const char* classId);

// Called once by each registration object of the built-in plug-ins before it
// unregisters its factory; always true.
bool BuiltInPluginsCategoryReady();

} // namespace Korva::Audio::PluginHost
