/*
 * Presents one parameter of a hosted VST3 controller as a host parameter, converting between plain
 * values and the controller's normalized 0..1 ones. A set stores the normalized value in an atomic
 * slot and marks it as changed. On the update thread it then goes straight to the controller;
 * elsewhere m_pending is raised and ApplyPendingValue delivers it later. RefreshValue works the
 * other way, from controller to slot. While m_pending is set the slot holds the newest value, so
 * reads and comparisons use it instead of the controller. After ReleaseController values read as 0
 * and sets do nothing.
 */
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamAdapter.h"

#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"
#include "Korva/Audio/PluginHost/Macros/HostedParamMetadata.h"
#include "Korva/Audio/VST3Host/Parameters/CParamDirtyBits.h"
#include "Korva/Audio/VST3Host/Parameters/CParamRefreshRequests.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"
#include "Korva/DataModel/Capture/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::VST3Host {
using namespace DataModel::Objects;
using Steinberg::Vst::ParameterInfo;

namespace {
// The copy includes the terminator and comes from new[], so it has to be freed with delete[].
char* CopyText(const std::string& text)
{
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
} // namespace

// Description -----------------------------------------------------------------

EParamType CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const
{
  const Steinberg::int32 steps = m_owner.m_info.stepCount;
  if (steps == 1)
    return kBoolean;
  if (steps <= 0)
    return kReal;
  // Stepped values are integers only when the steps are one plain unit apart: 10 steps over 0..10
  // give kInteger, 10 steps over 0..1 give kReal. Without a controller both ends are 0, so the
  // result is kReal.
  return std::round(GetMax() - GetMin()) == static_cast<double>(steps) ? kInteger : kReal;
}

const IParamPositionMapper* CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetPositionMapper() const
{
  return &m_owner.m_mapper;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMin() const
{
  auto* controller = m_owner.GetController();
  return controller != nullptr ? controller->normalizedParamToPlain(m_owner.GetId(), 0.0) : 0.0;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefault() const
{
  auto* controller = m_owner.GetController();
  return controller != nullptr
             ? controller->normalizedParamToPlain(m_owner.GetId(), m_owner.m_info.defaultNormalizedValue)
             : 0.0;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMax() const
{
  auto* controller = m_owner.GetController();
  return controller != nullptr ? controller->normalizedParamToPlain(m_owner.GetId(), 1.0) : 0.0;
}

// The controller formats normalized values only, hence the conversion first. If it declines, the
// plain value is formatted by type; without a controller text stays null.
void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ValueToText(double value, char*& text) const
{
  text = nullptr;
  auto* controller = m_owner.GetController();
  if (controller == nullptr)
    return;
  Steinberg::Vst::String128 string{};
  const double normalized = controller->plainParamToNormalized(m_owner.GetId(), value);
  if (controller->getParamStringByValue(m_owner.GetId(), normalized, string) == Steinberg::kResultOk)
    text = CopyText(ToUTF8(string));
  else
    text = FormatParamValue(GetType(), value);
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(const char* text, double& value) const
{
  auto* controller = m_owner.GetController();
  if (controller == nullptr || text == nullptr)
    return false;
  Steinberg::Vst::String128 string{};
  ToUTF16(text, string, 128);
  Steinberg::Vst::ParamValue normalized = 0.0;
  // A text the controller cannot parse leaves value untouched.
  if (controller->getParamValueByString(m_owner.GetId(), string, normalized) != Steinberg::kResultOk)
    return false;
  value = controller->normalizedParamToPlain(m_owner.GetId(), normalized);
  return true;
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::Update(bool withMetadata)
{
  m_name = ToUTF8(m_owner.m_info.title);
  m_unit = ToUTF8(m_owner.m_info.units);
  m_description = m_name;
  if (!withMetadata)
    return;
  m_displayChanged = PluginHost::AddHostedParamMetadata(m_metadata, *this);
  // A stepped real parameter would otherwise look continuous. Steps count the gaps, so 10 steps
  // make 11 positions.
  if (m_owner.m_info.stepCount > 0 && GetType() == kReal)
    PluginHost::SetHostedParamMetadataValue(m_metadata, "positions_count", m_owner.m_info.stepCount + 1.0);
}

// Position mapper ---------------------------------------------------------------

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
  // The position is the normalized value itself, so the controller's own curve decides how plain
  // values spread over a control.
  auto* controller = m_owner.GetController();
  return controller != nullptr ? controller->plainParamToNormalized(m_owner.GetId(), value) : 0.0;
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
  auto* controller = m_owner.GetController();
  return controller != nullptr ? controller->normalizedParamToPlain(m_owner.GetId(), position) : 0.0;
}

// Host parameter ----------------------------------------------------------------

CVST3HostParamAdapter::CVST3HostParamAdapter(Steinberg::Vst::IEditController* controller, int index,
                                             std::atomic<double>* valueSlot, CParamDirtyBits* changed,
                                             const CParamRefreshRequests* refresh, bool withMetadata)
    : m_index(index), m_controller(controller), m_description(*this), m_mapper(*this), m_valueSlot(valueSlot),
      m_changed(changed), m_refresh(refresh)
{
  // Update reads m_info, so the info has to be there first.
  ReadInfo();
  m_description.Update(withMetadata);
}

void CVST3HostParamAdapter::ReadInfo()
{
  Steinberg::Vst::IEditController* controller = m_controller.load();
  m_info = ParameterInfo{};
  m_hasId = controller != nullptr && controller->getParameterInfo(m_index, m_info) == Steinberg::kResultOk;
  if (!m_hasId)
  {
    // A failed call may have filled in part of the struct, so it is cleared again. The id is then
    // set explicitly, because the cleared 0 is a valid parameter id.
    m_info = ParameterInfo{};
    m_info.id = Steinberg::Vst::kNoParamId;
  }
}

bool CVST3HostParamAdapter::IsOnUpdateThread() const
{
  Plugin::IThreadUpdateNotifier* notifier = m_notifier.load();
  // Without a notifier nobody could deliver a deferred value, so every thread then counts as the
  // update thread and sets go directly to the controller.
  return notifier == nullptr || notifier->IsUpdateThread();
}

double CVST3HostParamAdapter::GetValue() const
{
  auto* controller = GetController();
  std::atomic<double>* slot = m_valueSlot.load();
  if (controller == nullptr || slot == nullptr)
    return 0.0;
  // If another thread set 0.8 while the controller still holds 0.2, m_pending is 1 and the slot's
  // 0.8 is returned, even on the update thread.
  const double normalized =
      IsOnUpdateThread() && m_pending.load() == 0 ? controller->getParamNormalized(GetId()) : slot->load();
  return controller->normalizedParamToPlain(GetId(), normalized);
}

void CVST3HostParamAdapter::SetValue(double plain)
{
  auto* controller = GetController();
  if (controller == nullptr)
    return;
  SetNormalizedValue(true, controller->plainParamToNormalized(GetId(), plain));
}

// Differs from SetValue only in the event: the value is still stored, marked and sent to the
// controller.
void CVST3HostParamAdapter::SetValueWithoutNotify(double plain)
{
  auto* controller = GetController();
  if (controller == nullptr)
    return;
  SetNormalizedValue(false, controller->plainParamToNormalized(GetId(), plain));
}

// The controller's own value counts as current only where it may be asked
// (the update thread, nothing pending); otherwise the slot does. So a value
// set back while a deferred one waits replaces it in the slot, and the stale
// one never reaches the controller. A slot that holds no host value of its
// own while the plug-in's values wait to be read again may be stale: then
// nothing counts as current, and the value goes to the controller.
bool CVST3HostParamAdapter::IsCurrentValue(Steinberg::Vst::IEditController& controller, const std::atomic<double>& slot,
                                           double normalized, bool onUpdateThread) const
{
  // Example: the controller holds 0.2 and a deferred 0.7 waits in the slot. Setting 0.2 again is
  // compared with 0.7, so it counts as new and replaces it.
  const bool pending = m_pending.load() != 0;
  if (onUpdateThread && !pending)
    return controller.getParamNormalized(GetId()) == normalized;
  if (!pending && m_refresh != nullptr && m_refresh->IsPending())
    return false;
  return slot.load() == normalized;
}

// A plug-in's conversion may answer anything for a value outside its range
// (JUCE's converts any number): what is sent is clamped into 0..1, and a NaN
// is not sent at all.
void CVST3HostParamAdapter::SetNormalizedValue(bool notify, double normalized)
{
  auto* controller = GetController();
  std::atomic<double>* slot = m_valueSlot.load();
  // NaN has to be caught here, since clamp would let it through.
  if (controller == nullptr || slot == nullptr || std::isnan(normalized))
    return;
  normalized = std::clamp(normalized, 0.0, 1.0);
  const bool onUpdateThread = IsOnUpdateThread();
  if (IsCurrentValue(*controller, *slot, normalized, onUpdateThread))
    return;
  // Stored before the mark, so whoever takes the mark reads this value or a later one.
  slot->store(normalized);
  if (m_changed != nullptr)
    m_changed->Mark(m_index);
  // While the depth is raised, a notification attempted from inside the controller's call stays
  // silent; the one at the end covers it.
  ++m_callDepth;
  if (onUpdateThread)
  {
    // A deferred value still waiting has just been overwritten in the slot, so its flag is
    // dropped; otherwise the next pass would send this value a second time.
    m_pending.store(0);
    controller->setParamNormalized(GetId(), normalized);
  }
  else
  {
    // The slot is written first: an update pass that takes the flag reads it.
    m_pending.store(1);
    if (Plugin::IThreadUpdateNotifier* notifier = m_notifier.load())
      notifier->RequestUpdate();
  }
  --m_callDepth;
  if (notify)
    NotifyValueChangedOutsideCalls();
}

void CVST3HostParamAdapter::NotifyValueChangedOutsideCalls()
{
  // Only the outermost level notifies: inside a running set the depth becomes 2 and nothing is
  // sent. The depth stays raised during Notify, so a listener that sets the value again does not
  // start a loop of events.
  if (++m_callDepth == 1)
    m_valueChanged.Notify();
  --m_callDepth;
}

void CVST3HostParamAdapter::ApplyPendingValue()
{
  auto* controller = GetController();
  std::atomic<double>* slot = m_valueSlot.load();
  // The exchange takes the flag before the slot is read. A set arriving afterwards raises it again
  // and is delivered by the next pass, so no value is lost.
  if (controller == nullptr || slot == nullptr || m_pending.exchange(0) != 1)
    return;
  ++m_callDepth;
  controller->setParamNormalized(GetId(), slot->load());
  --m_callDepth;
}

// The slot changes only from the value it was read with: a set made
// meanwhile is on its way to the controller and stays. Not handled: a set,
// between the read and the exchange, of the very value the slot held is
// taken over by the plug-in's.
bool CVST3HostParamAdapter::RefreshValue()
{
  auto* controller = GetController();
  std::atomic<double>* slot = m_valueSlot.load();
  if (controller == nullptr || slot == nullptr || m_pending.load() != 0)
    return false;
  const double own = controller->getParamNormalized(GetId());
  double held = slot->load();
  // NaN differs from everything, so it needs its own test or it would enter the slot. m_pending is
  // checked again because a set may have come in while the controller was asked. With 0.3 in the
  // slot and 0.5 in the controller, the slot becomes 0.5 and the result is true, which is the
  // caller's only sign of the change.
  return !std::isnan(own) && own != held && m_pending.load() == 0 && slot->compare_exchange_strong(held, own);
}

char* CVST3HostParamAdapter::GetValueAsText() const
{
  return DataModel::GetParamValueText(m_description, GetValue());
}

void CVST3HostParamAdapter::SetValueFromText(const char* text)
{
  (void)DataModel::SetParamValueFromText(*this, text);
}

void CVST3HostParamAdapter::BeginCapture()
{
  // The exchange lets one caller through: two begins followed by two ends send one begin and one
  // end event. Captures do not nest, so the first end closes them.
  if (m_capturing.exchange(1) == 0)
    m_beginCapture.Notify();
}

void CVST3HostParamAdapter::EndCapture()
{
  if (m_capturing.exchange(0) == 1)
    m_endCapture.Notify();
}

// The object may outlive the controller. Methods load these pointers once and test them, so later
// calls fall back to 0, null or no action.
void CVST3HostParamAdapter::ReleaseController()
{
  m_controller.store(nullptr);
  m_valueSlot.store(nullptr);
  m_notifier.store(nullptr);
}

void CVST3HostParamAdapter::RefreshDisplay()
{
  Steinberg::Vst::IEditController* controller = GetController();
  if (controller == nullptr)
    return;
  // A temporary adapter reads the parameter's current info through the constructor. It has no
  // slot, so it can neither set nor report a value, and without metadata it serves only as the
  // source of the update.
  CVST3HostParamAdapter fresh(controller, m_index, nullptr, nullptr, nullptr, false);
  PluginHost::UpdateHostedParamMetadata(m_description.GetWritableMetadata(), fresh.m_description);
  if (fresh.m_info.stepCount > 0 && fresh.m_description.GetType() == kReal)
    PluginHost::SetHostedParamMetadataValue(m_description.GetWritableMetadata(), "positions_count",
                                            fresh.m_info.stepCount + 1.0);
  if (Core::IEventProvider* changed = m_description.GetDisplayChanged())
    if (auto* notify = dynamic_cast<Core::INotify*>(changed))
      notify->Notify();
}
} // namespace Korva::Audio::VST3Host
