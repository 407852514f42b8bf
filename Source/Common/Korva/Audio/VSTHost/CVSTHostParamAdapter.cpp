#include "Korva/Audio/VSTHost/CVSTHostParamAdapter.h"

#include "Korva/Audio/VSTHost/VSTParameterValue.h"
#include "Korva/Audio/VSTHost/VSTText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Korva::Audio::VSTHost {

namespace {

using DataModel::Objects::CMTSharedMetadata;

constexpr size_t kTextRoom = 256;
// The published answer of a plug-in that performed a Cockos text request.
constexpr intptr_t kCockosAnswer = 0xBEEF;

char* PercentText(double value)
{
  char text[64];
  std::snprintf(text, sizeof(text), "%.0f", value * 100.0);
  return DuplicateText(text);
}


} // namespace

// ---------------------------------------------------------------------------
// The description

using CInfo = CVSTHostParamAdapter::CVSTParamInfoAdapter;

CInfo::CVSTParamInfoAdapter(const CVSTHostParamAdapter* owner, bool cockosText)
    : m_cockosText(cockosText), m_owner(owner)
{}

CInfo::~CVSTParamInfoAdapter() = default;

const Runtime::IClonableNamedObjectsFactory* CInfo::GetMetadata() const
{
  return m_metadata.get();
}

std::string CInfo::CockosDisplay(double value) const
{
  VST2::AEffect* effect = m_owner != nullptr ? m_owner->GetEffect() : nullptr;
  if (!m_cockosText || effect == nullptr)
    return {};
  std::vector<char> buffer(kTextRoom, '\0');
  const intptr_t answer = effect->dispatcher(effect, VST2::effVendorSpecific, VST2::effGetParamDisplay,
                                             m_owner->GetIndex(), buffer.data(), static_cast<float>(value));
  if (answer < kCockosAnswer)
    return {};
  buffer.back() = '\0';
  return ValidUTF8FromBuffer(buffer.data(), kTextRoom);
}

void CInfo::ValueToText(double value, char*& text) const
{
  text = nullptr;
  if (m_owner == nullptr || m_owner->GetEffect() == nullptr)
    return;
  const std::string display = CockosDisplay(value);
  text = !display.empty() ? DuplicateText(display) : PercentText(value);
}

bool CInfo::TextToValue(const char* text, double& value) const
{
  VST2::AEffect* effect = m_owner != nullptr ? m_owner->GetEffect() : nullptr;
  if (text != nullptr && effect != nullptr && m_cockosText)
  {
    // The plug-in writes its answer into the buffer: never the caller's text.
    std::vector<char> buffer(kTextRoom, '\0');
    std::strncpy(buffer.data(), text, kTextRoom - 1);
    const intptr_t answer = effect->dispatcher(effect, VST2::effVendorSpecific, VST2::effString2Parameter,
                                               m_owner->GetIndex(), buffer.data(), 0.0f);
    buffer.back() = '\0';
    if (answer >= kCockosAnswer && buffer[0] != '\0')
      return DataModel::Objects::ParseParamValue(buffer.data(), value, DataModel::Objects::kReal);
  }
  if (!m_percentText || text == nullptr)
    return false;
  double parsed = 0.0;
  if (!DataModel::Objects::ParseParamValue(text, parsed, DataModel::Objects::kReal))
    return false;
  value = parsed * 0.01;
  return true;
}

DataModel::Objects::IParamValueToText* CInfo::Clone() const
{
  return new CVSTParamInfoAdapter(m_owner, false);
}

void CInfo::Update(bool withMetadata)
{
  VST2::AEffect* effect = m_owner->GetEffect();
  const int index = m_owner->GetIndex();
  m_name = AskPluginText(effect, VST2::effGetParamName, index, kTextRoom);
  m_unit = AskPluginText(effect, VST2::effGetParamLabel, index, kTextRoom);
  if (!CockosDisplay(0.0).empty())
    m_percentText = false;
  else
    m_unit.assign(1, '%');
  if (!withMetadata)
    return;
  m_metadata = std::make_unique<CMTSharedMetadata>();
  using DataModel::Objects::CParamInfo;
  using DataModel::Objects::CStringInfo;
  m_displayNameEntry = m_metadata->AddConstString("display_name", CStringInfo("Display Name", nullptr, m_name.c_str()));
  m_unitEntry = m_metadata->AddConstString("unit", CStringInfo("Unit", nullptr, m_unit.c_str()));
  // A real parameter has no fixed positions (-1); its default is 0.
  (void)m_metadata->AddConstParam("positions_count", CParamInfo(DataModel::Objects::kInteger, "Positions Count",
                                                                nullptr, nullptr, nullptr, -1.0, 1.0e9, -1.0));
  (void)m_metadata->AddConstParam("default_value",
                                  CParamInfo(DataModel::Objects::kReal, "Default Value", nullptr, nullptr, nullptr,
                                             0.0, 1.0, GetDefault()));
  m_displayChanged = m_metadata->AddEventProvider("display_changed");
}

void CInfo::RefreshMetadataFrom(const CVSTParamInfoAdapter& source)
{
  if (m_metadata == nullptr)
    return;
  if (m_displayNameEntry != nullptr)
    m_displayNameEntry->SetValue(source.GetName());
  if (m_unitEntry != nullptr)
    m_unitEntry->SetValue(source.GetUnit());
  if (auto* notify = dynamic_cast<Core::INotify*>(m_displayChanged))
    notify->Notify();
}

// ---------------------------------------------------------------------------
// The parameter

CVSTHostParamAdapter::CVSTHostParamAdapter(VST2::AEffect* effect, VST2::HostCallback host, int index,
                                           bool cockosText)
    : m_index(index), m_effect(effect), m_host(host), m_cockosText(cockosText), m_info(this, cockosText)
{
  m_info.Update(true);
  m_label = AskPluginText(effect, VST2::effGetParamLabel, index, kTextRoom);
}

CVSTHostParamAdapter::~CVSTHostParamAdapter() = default;

double CVSTHostParamAdapter::GetValue() const
{
  return m_effect != nullptr ? static_cast<double>(m_effect->getParameter(m_effect, m_index)) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value)
{
  const std::optional<float> sent = VSTParameterValue(value);
  if (m_effect == nullptr || !sent)
    return;
  const float single = *sent;
  if (single == m_effect->getParameter(m_effect, m_index))
    return;
  m_effect->setParameter(m_effect, m_index, single);
  if (m_host != nullptr)
    (void)m_host(m_effect, VST2::audioMasterAutomate, m_index, 0, nullptr, single);
}

char* CVSTHostParamAdapter::GetValueAsText() const
{
  std::string text = AskPluginText(m_effect, VST2::effGetParamDisplay, m_index, kTextRoom);
  if (text.empty())
    return PercentText(GetValue());
  if (!m_label.empty())
    text += " " + m_label;
  return DuplicateText(text);
}

bool CVSTHostParamAdapter::SetFromText(const char* text)
{
  if (m_effect == nullptr || text == nullptr)
    return false;
  // The plug-in may write into the text it is given (some write the value
  // they understood back): it gets a copy, never the caller's text.
  std::vector<char> copy(kTextRoom, '\0');
  std::strncpy(copy.data(), text, kTextRoom - 1);
  const intptr_t answer = m_effect->dispatcher(m_effect, VST2::effString2Parameter, m_index, 0, copy.data(), 0.0f);
  if (answer != 0)
    return true;
  double parsed = 0.0;
  if (!DataModel::Objects::ParseParamValue(text, parsed, DataModel::Objects::kReal))
    return false;
  SetValue(std::clamp(parsed * 0.01, 0.0, 1.0));
  return true;
}

void CVSTHostParamAdapter::BeginCapture()
{
  if (m_capturing.exchange(true, std::memory_order_acq_rel))
    return;
  if (m_host != nullptr)
    (void)m_host(m_effect, VST2::audioMasterBeginEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
  if (!m_capturing.exchange(false, std::memory_order_acq_rel))
    return;
  if (m_host != nullptr)
    (void)m_host(m_effect, VST2::audioMasterEndEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::OnBeginEdit()
{
  m_capturing.store(true, std::memory_order_release);
  m_beginCapture.Notify();
}

void CVSTHostParamAdapter::OnEndEdit()
{
  m_capturing.store(false, std::memory_order_release);
  m_endCapture.Notify();
}

void CVSTHostParamAdapter::UpdateDisplay()
{
  CVSTHostParamAdapter fresh(m_effect, nullptr, m_index, m_cockosText);
  m_info.RefreshMetadataFrom(fresh.GetParamInfo());
}

} // namespace Korva::Audio::VSTHost
