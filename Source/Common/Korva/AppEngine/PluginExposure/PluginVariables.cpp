/*
 * Fills a set of named text variables from one plug-in's connections, in a single pass that keeps
 * no state of its own. Each source is fetched by a getter and tested for null before it is read.
 * Numbers and flags are turned into text by the local helpers, and the two Set overloads pass name
 * and text on to the variable set. Since the pass takes a snapshot, it has to be run again when
 * the connections change.
 */
#include "Korva/AppEngine/PluginExposure/PluginVariables.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Processing/IAudioEngineControl.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Containers/INamedAttributes.h"

#include <string>

namespace Korva::AppEngine {
namespace {
// Works for whatever collection type has a const GetCount(), so each getter's result can be passed
// in untested. Null gives "0", and a collection of three gives "3".
template <class Collection>
std::string CountOf(const Collection* collection)
{
  return std::to_string(collection != nullptr ? collection->GetCount() : 0);
}

// A null text is stored as an empty one, so the variable is still set when its source has nothing
// to say.
void Set(Containers::INamedAttributes& variables, const char* name, const char* value)
{
  variables.SetValue(name, value != nullptr ? value : "");
}

// The text is only lent for the call: callers pass temporaries that die at the end of their
// statement.
void Set(Containers::INamedAttributes& variables, const char* name, const std::string& value)
{
  variables.SetValue(name, value.c_str());
}

const char* Flag(bool set)
{
  return set ? "1" : "0";
}
} // namespace

void DefinePluginVariables(Audio::Plugin::IPluginGUIConnections& connections, Containers::INamedAttributes& variables)
{
  // Without process info neither name is touched, so a value already in the set stays as it was.
  if (const Audio::DSP::IProcessInfo* info = connections.GetProcessInfo())
  {
    Set(variables, "PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(info->GetInputsInfo().GetCount()));
    Set(variables, "PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(info->GetOutputsInfo().GetCount()));
  }
  if (const Audio::DSP::IConstFilterProductInfo* product = connections.GetProductInfo())
  {
    Set(variables, "PLUGIN_NAME", product->GetName());
    Set(variables, "PLUGIN_SHORT_NAME", product->GetShortName());
    Set(variables, "PLUGIN_VERSION", product->GetVersion());
    Set(variables, "PLUGIN_COPYRIGHT", product->GetCopyright());
    Set(variables, "PLUGIN_MANUFACTURER", product->GetMaker());
  }
  if (const Audio::Plugin::IAudioPluginDataPath* path = connections.GetDataPath())
  {
    // The names do not mirror the getters: the user data path is the preferences folder, and the
    // plain data path is the data folder.
    Set(variables, "PLUGIN_USER_DOCUMENTS_PATH", path->GetUserDocumentsFolder());
    Set(variables, "PLUGIN_USER_DATA_PATH", path->GetPreferencesFolder());
    Set(variables, "PLUGIN_DATA_PATH", path->GetDataFolder());
  }
  Set(variables, "PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParams()));
  Set(variables, "PLUGIN_INPUT_STRINGS_COUNT", CountOf(connections.GetInputStrings()));
  Set(variables, "PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves()));
  Set(variables, "PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces()));
  Set(variables, "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetInputCustomProperties()));
  Set(variables, "PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(connections.GetOutputParams()));
  Set(variables, "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(connections.GetPrivateOutputParams()));
  Set(variables, "PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(connections.GetOutputStrings()));
  Set(variables, "PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves()));
  Set(variables, "PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(connections.GetOutputSurfaces()));
  Set(variables, "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetOutputCustomProperties()));
  Set(variables, "PLUGIN_FORMAT", connections.GetFormatName());
  // A flag tells only whether the source is present; nothing is called on it.
  Set(variables, "PLUGIN_HAS_CPU_METER", Flag(connections.GetCpuMeter() != nullptr));
  // The engine control always carries a transport.
  Set(variables, "PLUGIN_HAS_TRANSPORT_CONTROL", Flag(connections.GetEngineControl() != nullptr));
  Set(variables, "PLUGIN_HAS_AUDIO_IO_CONFIG", Flag(connections.GetSelectedIOConfiguration() != nullptr));
}

} // namespace Korva::AppEngine
