/*
 * Expands a content template into the text for one parameter and fires the change event when the
 * template, the number format, the info or its metadata changes. Info and converter changes reach
 * listeners directly; metadata changes pass through the scheduler first. The info and its metadata
 * are borrowed, so they must stay alive until they are replaced or this object is destroyed.
 */
#include "Korva/DataModel/Objects/Text/CParamDataToText.h"

#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Text/TextTemplate.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <memory>

namespace Korva::DataModel::Objects {
namespace {
// Creating and releasing the "display_changed" entry must use the same id, so both take it from
// here.
const char* EventProviderId()
{
  return Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId();
}

// The entry's text when it has one.
const char* EntryText(const IConstCaptureString* entry, const char* fallback)
{
  const char* text = entry != nullptr ? entry->GetValue() : nullptr;
  return text != nullptr ? text : fallback;
}

void AppendOwned(Core::CCharString& text, char* owned)
{
  // The holder frees the array with delete[] even if Append throws; null adds nothing.
  const std::unique_ptr<char[]> holder(owned);
  if (owned != nullptr)
    text.Append(owned);
}
} // namespace

CParamDataToText::CParamDataToText(System::IThreadInvoker* refreshScheduler) : m_scheduler(refreshScheduler)
{
  m_numberConverter.GetChangeEvent().AddListener(m_changedCommand);
}

CParamDataToText::~CParamDataToText()
{
  m_scheduler.Close();
  // The info is not owned, and a listener left on it would call into a destroyed object.
  if (m_info != nullptr)
    m_info->GetChangeEvent().RemoveListener(&m_infoCommand);
  ReleaseMetadata();
  m_numberConverter.GetChangeEvent().RemoveListener(&m_changedCommand);
}

void CParamDataToText::SetContent(const char* textTemplate)
{
  if (m_template == (textTemplate != nullptr ? textTemplate : ""))
    return;
  m_template = textTemplate != nullptr ? textTemplate : "";
  m_changed.Notify();
}

// Setting the same info again still fires the change event; null detaches, drops the metadata
// entries and makes ToText give null.
void CParamDataToText::SetInfo(const IConstParamInfo* info)
{
  if (m_info != nullptr)
    m_info->GetChangeEvent().RemoveListener(&m_infoCommand);
  m_info = info;
  if (m_info != nullptr)
    m_info->GetChangeEvent().AddListener(m_infoCommand);
  OnInfoChanged();
}

void CParamDataToText::OnInfoChanged()
{
  FollowMetadata();
  m_changed.Notify();
}

void CParamDataToText::FollowMetadata()
{
  const Runtime::IClonableNamedObjectsFactory* metadata = m_info != nullptr ? m_info->GetMetadata() : nullptr;
  // Info changes that keep the same metadata factory keep the entries and their listeners.
  if (metadata == m_metadataSeen)
    return;
  // Must precede the assignment below: the old entries are released against the factory they came
  // from, and ReleaseMetadata ends by clearing m_metadataSeen.
  ReleaseMetadata();
  m_metadataSeen = metadata;
  if (metadata == nullptr)
    return;
  m_unit = static_cast<IConstCaptureString*>(CreateMetadataItem(metadata, "unit", Ids::kIConstCaptureString));
  m_displayName =
      static_cast<IConstCaptureString*>(CreateMetadataItem(metadata, "display_name", Ids::kIConstCaptureString));
  m_displayChanged =
      static_cast<Core::IEventProvider*>(CreateMetadataItem(metadata, "display_changed", EventProviderId()));
  // Without a scheduler the entries are still read by ToText, but nothing listens to them.
  if (m_scheduler.GetTarget() == nullptr)
    return;
  if (m_unit != nullptr)
    m_unit->GetValueChangedEvent().AddListener(m_scheduleCommand);
  if (m_displayName != nullptr)
    m_displayName->GetValueChangedEvent().AddListener(m_scheduleCommand);
  if (m_displayChanged != nullptr)
    m_displayChanged->AddListener(m_scheduleCommand);
}

void CParamDataToText::ReleaseMetadata()
{
  const bool subscribed = m_scheduler.GetTarget() != nullptr;
  if (m_unit != nullptr)
  {
    // The listener comes off first, since the entry must not be used once it has been released.
    if (subscribed)
      m_unit->GetValueChangedEvent().RemoveListener(&m_scheduleCommand);
    ReleaseMetadataItem<IConstCaptureString>(m_metadataSeen, m_unit, Ids::kIConstCaptureString);
  }
  if (m_displayName != nullptr)
  {
    if (subscribed)
      m_displayName->GetValueChangedEvent().RemoveListener(&m_scheduleCommand);
    ReleaseMetadataItem<IConstCaptureString>(m_metadataSeen, m_displayName, Ids::kIConstCaptureString);
  }
  if (m_displayChanged != nullptr)
  {
    if (subscribed)
      m_displayChanged->RemoveListener(&m_scheduleCommand);
    ReleaseMetadataItem<Core::IEventProvider>(m_metadataSeen, m_displayChanged, EventProviderId());
  }
  m_unit = nullptr;
  m_displayName = nullptr;
  m_displayChanged = nullptr;
  m_metadataSeen = nullptr;
}

// Any thread: only the first change since the last refresh posts.
void CParamDataToText::OnMetadataChanged()
{
  // The exchange tests and sets in one step, so of several threads arriving together only one sees
  // false and posts.
  if (m_pending.exchange(true, std::memory_order_acq_rel))
    return;
  (void)m_scheduler.PostRequest(m_changedCommand, m_pending);
}

void CParamDataToText::OnChanged()
{
  // Cleared before notifying, so a metadata change that arrives while listeners are reading the
  // text posts another refresh instead of being lost.
  m_pending.store(false, std::memory_order_release);
  m_changed.Notify();
}

void CParamDataToText::ToText(const IConstCaptureParam& param, char*& text) const
{
  // The incoming pointer is overwritten, not freed; a caller reusing one must release the old text
  // first.
  text = nullptr;
  if (m_info == nullptr)
    return;
  Core::CCharString result("");
  ExpandTextTemplate(m_template.GetString(), result,
                     [&](const char* token, int length, Core::CCharString& out) {
                       return ExpandToken(param, token, length, out);
                     });
  text = result.Duplicate();
}

// Needs a non-null m_info, which ToText has checked. A metadata entry takes precedence over the
// info's own unit or name, and an unknown token returns false with nothing appended.
bool CParamDataToText::ExpandToken(const IConstCaptureParam& param, const char* token, int length,
                                   Core::CCharString& text) const
{
  const IConstParamInfo& info = *m_info;
  if (IsTemplateToken(token, length, "{value}"))
    m_numberConverter.FormatValue(text, param.GetValue());
  else if (IsTemplateToken(token, length, "{unit}"))
    text.Append(EntryText(m_unit, info.GetUnit()));
  else if (IsTemplateToken(token, length, "{min}"))
    m_numberConverter.FormatValue(text, info.GetMin());
  else if (IsTemplateToken(token, length, "{max}"))
    m_numberConverter.FormatValue(text, info.GetMax());
  else if (IsTemplateToken(token, length, "{default}"))
    m_numberConverter.FormatValue(text, info.GetDefault());
  else if (IsTemplateToken(token, length, "{comment}"))
    text.Append(info.GetDescription());
  else if (IsTemplateToken(token, length, "{name}"))
    text.Append(info.GetName());
  else if (IsTemplateToken(token, length, "{display_name}"))
    text.Append(EntryText(m_displayName, info.GetName()));
  else if (IsTemplateToken(token, length, "{text_value}"))
  {
    char* converted = nullptr;
    info.GetValueToText()->ValueToText(param.GetValue(), converted);
    AppendOwned(text, converted);
  }
  else if (IsTemplateToken(token, length, "{as_string}"))
    AppendOwned(text, param.GetValueAsText());
  else
    return false;
  return true;
}
} // namespace Korva::DataModel::Objects
