#pragma once

#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include <memory>

namespace Korva::Audio::Plugin {

class CAudioPluginSkinGUI;
class CEditorPresets;

// The model objects the editor adds to a skin's model at each load (see
// CAudioPluginSkinGUI::BuildEditorObjects). Each reads its owner at once and
// follows its owner's change event; the skin model owns them. GUI thread.
namespace EditorObjects {

namespace Detail {
struct SActionAccess
{
  DataModel::Objects::IConstAction* action;
  bool IsEnabled() const { return action->IsEnabled(); }
};
struct SLearnerAccess
{
  std::unique_ptr<CMIDILearner> learner;
  bool IsLearning() const { return learner->IsEnabled(); }
  void SetLearning(bool learning) { learner->SetEnabled(learning); }
};
} // namespace Detail

using CParamWrapper = DataModel::TConstCaptureValueWrapper<Detail::SActionAccess, DataModel::Objects::IConstParamInfo,
                                                           DataModel::Objects::CParamInfo, bool>;

// "<action>.enabled": read-only, boolean, "disabled;enabled", its default
// the action's state when it was made.
class CActionEnabledParam : private Detail::SActionAccess, public CParamWrapper
{
public:
  explicit CActionEnabledParam(DataModel::Objects::IConstAction& action);
};

// "dsp.input<i>_midi_learn": while 1, every incoming message is written
// into the setting, until it is set back to 0. Owns its learner.
class CMIDILearnParam
    : private Detail::SLearnerAccess,
      public DataModel::TCaptureValueWrapper<Detail::SLearnerAccess, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, bool, bool>
{
public:
  CMIDILearnParam(IConstMIDICCMessage& message, IMIDICCSetting& setting, const char* parameterName);
};

// "gui.actual_zoom": the zoom the skin is drawn at, which follows the
// user's zoom, the follow flag and the host's zoom.
class CActualZoomParam
    : public DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo,
                                                  DataModel::Objects::CParamInfo, double>
{
public:
  CActualZoomParam(CAudioPluginSkinGUI& editor, Core::IEventProvider& zoom, Core::IEventProvider& follow,
                   Core::IEventProvider& host);
  ~CActualZoomParam() override;

private:
  void OnChanged() { NotifyOwnEvent(); }

  Core::IEventProvider& m_zoom;
  Core::IEventProvider& m_follow;
  Core::IEventProvider& m_host;
  Core::TCommand<CActualZoomParam> m_listener{this, &CActualZoomParam::OnChanged};
};

using CPresetText = DataModel::TConstCaptureValueWrapper<CEditorPresets, DataModel::Objects::IConstStringInfo,
                                                         DataModel::Objects::CStringInfo, const char*>;
using CPresetPath = DataModel::TCaptureValueWrapper<CEditorPresets, DataModel::Objects::IConstStringInfo,
                                                    DataModel::Objects::CStringInfo, const char*, const char*>;
using CPresetFlag = DataModel::TConstCaptureValueWrapper<CEditorPresets, DataModel::Objects::IConstParamInfo,
                                                         DataModel::Objects::CParamInfo, bool>;
using CEditorReal = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo,
                                                    DataModel::Objects::CParamInfo, double, double>;
using CEditorFlag = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstParamInfo,
                                                    DataModel::Objects::CParamInfo, bool, bool>;
using CEditorText = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, DataModel::Objects::IConstStringInfo,
                                                    DataModel::Objects::CStringInfo, const char*, const char*>;

} // namespace EditorObjects
} // namespace Korva::Audio::Plugin
