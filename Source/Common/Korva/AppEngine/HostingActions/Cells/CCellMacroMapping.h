#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <vector>

namespace Korva::Audio::PluginHost {
class CMappedParameter;
class CParamsMappingTable;
} // namespace Korva::Audio::PluginHost

namespace Korva::Core {
class ICapture;
} // namespace Korva::Core

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine::HostingActions {

class CCellParamLearner;

// The macro mapping of one cell as its load-plug-in action edits and follows
// it: toggling one hosted parameter's mapping on a copy of the table, the
// mapped parameters through which moved hosted parameters drive their macros
// back, and the learners of learn mode.
//
// Mapped parameters and learners are disconnected at once and deleted on the
// model's thread behind what is queued for them (DisconnectAndDelete), so a
// callback already posted never runs on a freed object.
//
// Model thread only.
class CCellMacroMapping
{
public:
  // What the action bound; null entries are unbound. The three macro lists
  // have the length of the action's macro id list.
  struct SBindings
  {
    const DataModel::IConstCaptureCustomProperty* cell = nullptr;
    DataModel::ICaptureCustomProperty* mapping = nullptr;
    int pluginIndex = -1;
    std::vector<DataModel::ICaptureParam*> macros;
    std::vector<DataModel::ICaptureString*> macroNames;
    std::vector<DataModel::ICaptureParam*> macroEnabled;
    DataModel::ICaptureString* message = nullptr;
    const DataModel::IConstCaptureParam* alive = nullptr;
    System::IThreadInvoker* invoker = nullptr;
    // The skin's capture that makes one undo step of several changes.
    Core::ICapture* skinCapture = nullptr;
  };

  CCellMacroMapping() = default;
  CCellMacroMapping(const CCellMacroMapping&) = delete;
  CCellMacroMapping& operator=(const CCellMacroMapping&) = delete;
  ~CCellMacroMapping();

  SBindings bindings;

  // On a table copy for this cell: paramIndex -1 removes every mapping of the
  // cell (true); a mapped parameter is unmapped everywhere (true); an
  // unmapped one goes to the first empty macro list, or a new list while the
  // table has fewer lists than macros (true), else false.
  bool ToggleParameterMapping(Audio::PluginHost::CParamsMappingTable& table, int paramIndex);
  // The toggle on a copy of the property's table, stored when it changed
  // something, inside one capture of the property. False without a mapping
  // property or without a free macro.
  bool LearnParameter(int paramIndex);

  void RebuildMappedParameters();
  void DeleteMappedParameters();
  void CreateParamLearners();
  void DeleteParamLearners();
  // Mapped parameters forward nothing while the skin sleeps.
  void SetMappedEnabled(bool enabled);

  // A learner's deferred handler: one skin undo step that maps paramIndex;
  // on failure the message string says so. True when it mapped.
  bool LearnFromLearner(int paramIndex);

  int GetMappedCount() const { return static_cast<int>(m_mapped.size()); }
  const Audio::PluginHost::CMappedParameter* GetMappedAt(int index) const { return m_mapped[index]; }
  int GetLearnersCount() const { return static_cast<int>(m_learners.size()); }
  const CCellParamLearner* GetLearnerAt(int index) const { return m_learners[index]; }

  // The loaded plug-in of the cell's value, or null.
  Audio::Plugin::IAudioPlugin* GetLoadedPlugin() const;

private:
  Audio::Plugin::IAudioProcessor::CParams* GetHostedParams() const;
  DataModel::ICaptureParam* MacroAt(int index) const;
  DataModel::ICaptureString* MacroNameAt(int index) const;
  DataModel::ICaptureParam* MacroEnabledAt(int index) const;
  int MacroCount() const { return static_cast<int>(bindings.macros.size()); }
  // The macro jumps to the hosted parameter it now drives, and the message
  // tells which.
  void FollowNewMapping(int macroIndex, int paramIndex);
  void SetMessage(const char* text);

  std::vector<Audio::PluginHost::CMappedParameter*> m_mapped; // owned
  std::vector<CCellParamLearner*> m_learners;                 // owned; index i watches parameter i
};

} // namespace Korva::AppEngine::HostingActions
