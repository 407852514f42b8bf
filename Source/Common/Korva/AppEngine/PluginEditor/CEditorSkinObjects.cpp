/*
 * Sets up three parameters that show editor state to a skin: an action's enabled flag, a MIDI
 * learner's switch and the zoom in effect. Each constructor hands its wrapper base an accessor to
 * read through, then describes the range and default. The first two give the wrapper one change
 * event; the zoom depends on three, so it listens to them itself and passes each on as its own.
 */
#include "Korva/AppEngine/PluginEditor/CEditorSkinObjects.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/Settings/SettingsParamViews.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <string>

namespace Korva::Audio::Plugin::EditorObjects {
using DataModel::Objects::kBoolean;
using DataModel::Objects::kReal;

CActionEnabledParam::CActionEnabledParam(DataModel::Objects::IConstAction& action)
    : Detail::SActionAccess{&action},
      CParamWrapper(static_cast<Detail::SActionAccess*>(this), &Detail::SActionAccess::IsEnabled,
                    &action.GetEnabledChangedEvent())
{
  DescribeSettingsParam(GetWritableInfo(), kBoolean, 0, 1, action.IsEnabled() ? 1 : 0, "disabled;enabled");
}

// The learner is made in the first base because the wrapper base after it already asks the learner
// for its change event; with the bases swapped in the class, that call would go through an empty
// pointer.
CMIDILearnParam::CMIDILearnParam(IConstMIDICCMessage& message, IMIDICCSetting& setting, const char* parameterName)
    : Detail::SLearnerAccess{std::make_unique<CMIDILearner>(message, setting, false)},
      TCaptureValueWrapper(static_cast<Detail::SLearnerAccess*>(this), &Detail::SLearnerAccess::IsLearning,
                           &Detail::SLearnerAccess::SetLearning, &learner->GetEnabledChangedEvent())
{
  DescribeSettingsParam(GetWritableInfo(), kBoolean, 0, 1, 0);
  GetWritableInfo().SetName((std::string(parameterName != nullptr ? parameterName : "") + " MIDI Learn").c_str());
}

CActualZoomParam::CActualZoomParam(CAudioPluginSkinGUI& editor, Core::IEventProvider& zoom,
                                   Core::IEventProvider& follow, Core::IEventProvider& host)
    : TConstCaptureValueWrapper(&editor, &CAudioPluginSkinGUI::GetActualZoomPercent), m_zoom(zoom), m_follow(follow),
      m_host(host)
{
  DescribeSettingsParam(GetWritableInfo(), kReal, 0, 1000, 100);
  GetWritableInfo().SetName("Actual Zoom");
  GetWritableInfo().SetUnit("%");
  GetWritableInfo().SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, nullptr), true);
  for (Core::IEventProvider* event : {&m_zoom, &m_follow, &m_host})
    event->AddListener(m_listener);
}

// The listener is a member, so it has to leave the three providers before it is destroyed; they
// must therefore outlive this object.
CActualZoomParam::~CActualZoomParam()
{
  for (Core::IEventProvider* event : {&m_zoom, &m_follow, &m_host})
    event->RemoveListener(&m_listener);
}

} // namespace Korva::Audio::Plugin::EditorObjects
