#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <atomic>

namespace Korva::DataModel::Objects {
// The text a widget shows for a parameter, from a content template:
// "{value}", "{unit}", "{min}", "{max}", "{default}", "{comment}", "{name}",
// "{display_name}", "{text_value}" and "{as_string}" (the default template).
// Follows the info and its metadata ("unit", "display_name",
// "display_changed"). Metadata entries may change on other threads: their
// notifications only post to the widget's refresh scheduler (an invoker of
// the GUI thread), at most one post pending, so any number of changes between
// two refreshes gives one change event, on the GUI thread. Without a
// scheduler metadata changes are not followed.
class CParamDataToText
{
public:
  explicit CParamDataToText(System::IThreadInvoker* refreshScheduler = nullptr);
  CParamDataToText(const CParamDataToText&) = delete;
  CParamDataToText& operator=(const CParamDataToText&) = delete;
  virtual ~CParamDataToText();

  // A new text (array delete), or null without an info.
  virtual void ToText(const IConstCaptureParam& param, char*& text) const;

  // Fires the change event when the template changes.
  void SetContent(const char* textTemplate);
  const char* GetContent() const { return m_template.GetString(); }
  // The converter of "{value}", "{min}", "{max}" and "{default}".
  CParamValueToText& GetNumberConverter() { return m_numberConverter; }
  void SetInfo(const IConstParamInfo* info);
  Core::IEventProvider& GetChangeEvent() { return m_changed; }

  static constexpr const char* kDefaultContent = "{as_string}";

private:
  bool ExpandToken(const IConstCaptureParam& param, const char* token, int length, Core::CCharString& text) const;
  void OnInfoChanged();
  void FollowMetadata();
  void ReleaseMetadata();
  void OnChanged();
  void OnMetadataChanged();

  CParamValueToText m_numberConverter{CParamValueToText::kDefaultFormat, false, kDefaultContent};
  Core::TCommand<CParamDataToText> m_changedCommand{this, &CParamDataToText::OnChanged};
  Core::TCommand<CParamDataToText> m_scheduleCommand{this, &CParamDataToText::OnMetadataChanged};
  Core::TCommand<CParamDataToText> m_infoCommand{this, &CParamDataToText::OnInfoChanged};
  // Set on any thread by a metadata notification, cleared on the GUI thread.
  std::atomic<bool> m_pending{false};
  Core::CCharString m_template{kDefaultContent};
  Core::CEventProvider m_changed;
  const IConstParamInfo* m_info = nullptr;
  // Posts to the refresh scheduler; shut by the destructor so that a refresh
  // arriving afterwards does nothing.
  CGatedInvoker m_scheduler;
  IConstCaptureString* m_unit = nullptr;
  IConstCaptureString* m_displayName = nullptr;
  Core::IEventProvider* m_displayChanged = nullptr;
  const Runtime::IClonableNamedObjectsFactory* m_metadataSeen = nullptr;
};
} // namespace Korva::DataModel::Objects
