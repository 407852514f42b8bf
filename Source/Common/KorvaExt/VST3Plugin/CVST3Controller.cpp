/*
 * Presents the processor's parameters, followed by the added MIDI and program parameters, to the
 * host as one list in which a parameter's index is also its id. GetParam decides the path of a
 * request: a parameter it finds is converted through its description's range, while null sends the
 * request to the layout and the stored added values. In the other direction, adapters mark edits
 * as owed, and FlushHostEdits or FlushNow lets them call BeginEdit, Automate and EndEdit on the
 * host's handler. Both flushes hold m_handlerLock and publish their thread id, which keeps a
 * callback from starting a nested flush.
 */
#include "KorvaExt/VST3Plugin/CVST3Controller.h"

#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "KorvaExt/VST3Plugin/CVST3PlugEditor.h"
#include "KorvaExt/VST3Plugin/VST3AddedParamEvents.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace KorvaExt::VST3Plugin {
using namespace Steinberg;
using namespace Steinberg::Vst;
using Korva::DataModel::Objects::EParamType;

namespace {
// Texts of fewer than 128 UTF-16 units; a longer one leaves the field empty.
void CopyText(const char* text, String128 field)
{
  // The field is emptied first, so null text and text that is too long both leave a valid empty
  // string.
  field[0] = 0;
  if (text == nullptr)
    return;
  String128 converted{};
  Korva::Audio::VST3Host::ToUTF16(text, converted, 129);
  size_t units = 0;
  while (units < 128 && converted[units] != 0)
    ++units;
  // The copy includes the terminating zero, hence units + 1.
  if (units < 128 && std::strlen(text) < 128 * 3)
    std::memcpy(field, converted, (units + 1) * sizeof(TChar));
}

std::string TakeText(char* text)
{
  // Takes ownership of an array made with new[]: the text is copied, then freed. Null gives an
  // empty string, and delete[] accepts null.
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// A program change parameter is a list of the 128 programs: each step is
// named with the program it selects ("000" to "127", as the presets menu
// numbers them), not with its normalized value, whose two decimals would
// give neighbouring steps the same name.
std::string ProgramText(double normalized)
{
  char text[8];
  std::snprintf(text, sizeof text, "%.3d", ProgramNumberOf(normalized));
  return text;
}

// The step a program's number names; numbers beyond the list stop at its
// ends.
double ProgramValueOf(double number)
{
  // Rounding comes before the division, so a typed 12.6 selects program 13 rather than a value
  // between two steps.
  return std::clamp(std::round(number), 0.0, CVST3ParamLayout::kProgramScale) / CVST3ParamLayout::kProgramScale;
}

int CountOutputs(const Korva::Audio::Plugin::IAudioProcessor& processor)
{
  // A processor may have no output list at all; that counts as zero outputs.
  const auto* outputs = processor.GetConstOutputParameters();
  return outputs != nullptr ? outputs->GetCount() : 0;
}
} // namespace

// The processor lists its inputs first and its outputs after them, so the input count is the total
// less the outputs. With 12 parameters of which 2 are outputs, ids 0 to 9 are inputs, ids 10 and
// 11 are outputs, and the added parameters are reached through the layout.
CVST3Controller::CVST3Controller(
    Korva::Audio::Plugin::IAudioProcessor& processor,
    const Korva::Containers::IVector<Korva::Audio::Plugin::IMIDICCSetting>* outputSettings)
    : m_processor(processor),
      m_layout(processor.GetParameters().GetCount() - CountOutputs(processor), CountOutputs(processor)),
      m_addedValues(std::make_unique<std::atomic<double>[]>(CVST3ParamLayout::kAddedCount))
{
  // Slot 0 stands for the factory preset parameter: setParamNormalized does not store into it and
  // GetAddedValue answers 0 for it without reading it.
  for (int i = 0; i < CVST3ParamLayout::kAddedCount; ++i)
    m_addedValues[i].store(0.0);
  Korva::Audio::Plugin::IAudioProcessor::CParams& params = processor.GetParameters();
  // IHostParamEdits is a private base, so the conversion has to happen here, inside a member;
  // make_unique could not do it from *this.
  Korva::Audio::Plugin::IHostParamEdits& edits = *this;
  for (int i = 0; i < m_layout.GetInputCount(); ++i)
    m_adapters.push_back(std::make_unique<Korva::Audio::Plugin::CHostParamAdapter>(i, *params.GetAt(i), nullptr, edits,
                                                                                   /*input=*/true));
  const int inputs = m_layout.GetInputCount();
  for (int j = 0; j < m_layout.GetOutputCount(); ++j)
  {
    // Settings are counted from the first output, not by parameter id. A missing list or one that
    // is too short gives the remaining outputs no setting.
    const Korva::Audio::Plugin::IMIDICCSetting* setting =
        outputSettings != nullptr && j < outputSettings->GetCount() ? outputSettings->GetAt(j) : nullptr;
    m_adapters.push_back(std::make_unique<Korva::Audio::Plugin::CHostParamAdapter>(
        inputs + j, *params.GetAt(inputs + j), setting, edits, /*input=*/false));
  }
}

CVST3Controller::~CVST3Controller()
{
  DetachComponentHandler();
}

void CVST3Controller::DetachComponentHandler()
{
  // The pointer is cleared under the lock, so a flush either finishes with the handler before it
  // is released or finds null afterwards.
  const Korva::Core::CScopedLock guard(m_handlerLock);
  if (m_handler != nullptr)
    m_handler->release();
  m_handler = nullptr;
}

bool CVST3Controller::HasComponentHandler()
{
  const Korva::Core::CScopedLock guard(m_handlerLock);
  return m_handler != nullptr;
}

void CVST3Controller::FlushHostEdits(int32 restartFlags)
{
  const Korva::Core::CScopedLock guard(m_handlerLock);
  // Published while the lock is held, so that FlushNow, reached from inside a handler call on this
  // thread, can recognise itself and return.
  m_flushingThread.store(std::this_thread::get_id());
  // The request is taken before the adapters are flushed. One raised while they are sending stays
  // set and is served by the next flush, instead of being wiped at the end.
  if (m_flushRequested.exchange(false))
    Korva::Audio::Plugin::CHostParamAdapter::FlushAll(m_adapters);
  // The restart comes after the owed edits, under the same lock, so the handler cannot be replaced
  // between the two.
  if (restartFlags != 0 && m_handler != nullptr)
    m_handler->restartComponent(restartFlags);
  m_flushingThread.store(std::thread::id{});
}

void CVST3Controller::FlushNow()
{
  // The request is stored before either early return. Whoever holds the lock may still pick it up,
  // and otherwise it waits for the next timer tick, so returning here loses no edit.
  m_flushRequested.store(true);
  if (m_flushingThread.load() == std::this_thread::get_id())
    return;
  // A flush running on another thread sends it, or the next tick does.
  if (!m_handlerLock.TryLock())
    return;
  m_flushingThread.store(std::this_thread::get_id());
  // Another flush may have taken the request between the store above and the lock; then nothing is
  // left to send.
  if (m_flushRequested.exchange(false))
    Korva::Audio::Plugin::CHostParamAdapter::FlushAll(m_adapters);
  m_flushingThread.store(std::thread::id{});
  m_handlerLock.Unlock();
}

void CVST3Controller::SetUpdateNotifier(Korva::Audio::Plugin::IThreadUpdateNotifier* notifier)
{
  for (auto& adapter : m_adapters)
    adapter->SetUpdateNotifier(notifier);
}

void CVST3Controller::EndOutputEdits()
{
  // Only outputs keep an edit open across blocks; the inputs' gestures are left as they are.
  for (auto& adapter : m_adapters)
    if (!adapter->IsInput())
      adapter->EndOutputEdit();
}

void CVST3Controller::BeginEdit(int index)
{
  // Without a handler this does nothing, and the adapter is not told. The same holds for Automate
  // and EndEdit.
  if (m_handler != nullptr)
    m_handler->beginEdit(static_cast<ParamID>(index));
}

void CVST3Controller::Automate(int index, double normalized)
{
  if (m_handler != nullptr)
    m_handler->performEdit(static_cast<ParamID>(index), normalized);
}

void CVST3Controller::EndEdit(int index)
{
  if (m_handler != nullptr)
    m_handler->endEdit(static_cast<ParamID>(index));
}

tresult PLUGIN_API CVST3Controller::queryInterface(const TUID iid, void** object)
{
  if (object == nullptr)
    return kInvalidArgument;
  *object = nullptr;
  // Each interface is its own base with its own pointer, so the cast must name the one asked for.
  // FUnknown goes through IEditController every time, because COM-style identity needs one stable
  // pointer per object.
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
      FUnknownPrivate::iidEqual(iid, IEditController::iid))
    *object = static_cast<IEditController*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IMidiMapping::iid))
    *object = static_cast<IMidiMapping*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IUnitInfo::iid))
    *object = static_cast<IUnitInfo*>(this);
  if (*object == nullptr)
    return kNoInterface;
  // The caller receives a reference of its own and has to release it.
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API CVST3Controller::release()
{
  // The count is kept in a local because the object, m_references included, may be gone by the
  // return. It starts at 1, the reference of whoever created the controller.
  const uint32 left = --m_references;
  if (left == 0)
    delete this;
  return left;
}

const Korva::Audio::Plugin::IAudioProcessor::CParam* CVST3Controller::GetParam(int64_t id) const
{
  // Null means that the id is not one of the processor's own parameters. Callers use this to tell
  // added parameters apart, so it is an ordinary answer and not an error.
  if (!m_layout.IsInput(id) && !m_layout.IsOutput(id))
    return nullptr;
  return m_processor.GetParameters().GetAt(static_cast<int>(id));
}

bool CVST3Controller::IsBypassOn() const
{
  // Bypass is input parameter 0. A processor without inputs is never bypassed, and a value of
  // exactly 0.5 counts as off.
  const auto* bypass = m_layout.GetInputCount() > 0 ? GetParam(0) : nullptr;
  return bypass != nullptr && bypass->GetValue() > 0.5;
}

double CVST3Controller::ToPlain(int index, double normalized) const
{
  const auto* param = GetParam(index);
  if (param == nullptr)
    return normalized;
  const auto& info = param->GetInfo();
  // NaN is replaced before the clamp, which would let it through. For a range of -20 to 20, 0.75
  // gives -20 + 0.75 * 40 = 10, and 1.5 gives 20.
  const double n = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
  return info.GetMin() + n * (info.GetMax() - info.GetMin());
}

double CVST3Controller::ToNormalized(int index, double plain) const
{
  const auto* param = GetParam(index);
  if (param == nullptr)
    return plain;
  const auto& info = param->GetInfo();
  // A range of no width would divide by zero; its only value maps to 0.
  if (info.GetMax() == info.GetMin())
    return 0.0;
  // The inverse of ToPlain: in a range of -20 to 20, 10 gives 30 / 40 = 0.75. Plain values outside
  // the range end at 0 or 1.
  const double n = (plain - info.GetMin()) / (info.GetMax() - info.GetMin());
  return std::isnan(n) ? 0.0 : std::clamp(n, 0.0, 1.0);
}

void CVST3Controller::SetInputFromHost(int index, int sampleOffset, double normalized)
{
  // Ids of outputs and added parameters are ignored, so the host cannot write a value the
  // processor reports.
  if (m_layout.IsInput(index))
    m_processor.SetParameterValueAt(index, sampleOffset, ToPlain(index, normalized));
}

double CVST3Controller::GetAddedValue(int64_t id) const
{
  const int64_t offset = id - m_layout.GetFactoryPresetId();
  // Offset 0 is the factory preset parameter, which always reads 0. The upper check keeps an
  // unknown id from indexing past the array.
  if (offset <= 0 || offset >= CVST3ParamLayout::kAddedCount)
    return 0.0;
  // Relaxed order is enough because each value stands alone and no other data is published with
  // it.
  return m_addedValues[offset].load(std::memory_order_relaxed);
}

tresult PLUGIN_API CVST3Controller::getParameterInfo(int32 index, ParameterInfo& info)
{
  // Fields that a branch below does not set stay zero, which means no steps and the root unit.
  std::memset(&info, 0, sizeof(info));
  if (!m_layout.IsKnown(index))
    return kResultFalse;
  info.id = static_cast<ParamID>(index);
  info.flags = ParameterInfo::kCanAutomate;
  if (const auto* param = GetParam(index))
  {
    const auto& description = param->GetInfo();
    // Adapters were added in id order, inputs then outputs, so the parameter's index finds its own
    // adapter. The name comes from there because SetDisplayInfos may have changed it.
    const std::string title = m_adapters[static_cast<size_t>(index)]->GetDisplayName();
    CopyText(title.c_str(), info.title);
    CopyText(title.c_str(), info.shortTitle);
    CopyText(description.GetUnit(), info.units);
    info.defaultNormalizedValue = ToNormalized(index, description.GetDefault());
    const EParamType type = description.GetType();
    if (type == EParamType::kBoolean)
      info.stepCount = 1;
    else if (type == EParamType::kInteger)
      info.stepCount = static_cast<int32>(std::max(0.0, description.GetMax() - description.GetMin()));
    // Assignment, not |=, drops kCanAutomate: an output is read-only to the host. Parameter 0, the
    // bypass, stays automatable and gains its flag.
    if (m_layout.IsOutput(index))
      info.flags = ParameterInfo::kIsReadOnly;
    else if (index == 0)
      info.flags |= ParameterInfo::kIsBypass;
    return kResultOk;
  }
  std::string title;
  int channel = 0;
  int controller = 0;
  if (index == m_layout.GetFactoryPresetId())
  {
    title = "Factory Preset";
    info.flags = ParameterInfo::kIsProgramChange;
  }
  else if ((channel = m_layout.GetProgramChangeChannel(index)) >= 0)
  {
    // Channels count from 0 inside and from 1 in titles. Channel 0 becomes "Program Change 1" in
    // unit 1, the id getUnitInfo gives that channel's unit; 127 steps make 128 programs.
    title = "Program Change " + std::to_string(channel + 1);
    info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
    info.stepCount = 127;
    info.unitId = channel + 1;
  }
  else if (m_layout.GetController(index, channel, controller))
  {
    // Channel 0 with controller 7 reads "MIDI CC 1|7". The flags are cleared, so these parameters
    // exist for the MIDI mapping and are not offered for automation.
    title = "MIDI CC " + std::to_string(channel + 1) + "|" + std::to_string(controller);
    info.flags = 0;
  }
  CopyText(title.c_str(), info.title);
  CopyText(title.c_str(), info.shortTitle);
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getParamStringByValue(ParamID id, ParamValue normalized, String128 text)
{
  if (text == nullptr || !m_layout.IsKnown(id))
    return kResultFalse;
  std::string printed;
  if (const auto* param = GetParam(id))
  {
    const double plain = ToPlain(static_cast<int>(id), normalized);
    const auto& description = param->GetInfo();
    // Starts as null so that a converter that leaves it alone yields an empty text. Whatever is
    // returned is freed by TakeText.
    char* converted = nullptr;
    if (const auto* converter = description.GetValueToText())
      converter->ValueToText(plain, converted);
    else
      converted = Korva::DataModel::Objects::FormatParamValue(description.GetType(), plain);
    printed = TakeText(converted);
  }
  else if (m_layout.GetProgramChangeChannel(static_cast<int>(id)) >= 0)
    printed = ProgramText(normalized);
  else
    printed = TakeText(Korva::DataModel::Objects::FormatParamValue(EParamType::kReal, normalized));
  CopyText(printed.c_str(), text);
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getParamValueByString(ParamID id, TChar* text, ParamValue& normalized)
{
  if (text == nullptr || !m_layout.IsKnown(id))
    return kResultFalse;
  const std::string utf8 = Korva::Audio::VST3Host::ToUTF8(text);
  if (utf8.empty())
    return kResultFalse;
  double value = 0.0;
  if (const auto* param = GetParam(id))
  {
    const auto& description = param->GetInfo();
    const auto* converter = description.GetValueToText();
    const bool parsed = converter != nullptr
                            ? converter->TextToValue(utf8.c_str(), value)
                            : Korva::DataModel::Objects::ParseParamValue(utf8.c_str(), value, description.GetType());
    if (!parsed)
      return kResultFalse;
    // ToNormalized clamps, so a typed number beyond the range lands on its nearer end. On every
    // failing path normalized keeps the caller's value.
    normalized = ToNormalized(static_cast<int>(id), value);
    return kResultOk;
  }
  if (!Korva::DataModel::Objects::ParseParamValue(utf8.c_str(), value, EParamType::kReal))
    return kResultFalse;
  // For a program the user types its number, as ProgramText prints it, while for other added
  // parameters the typed number already is the normalized value.
  if (m_layout.GetProgramChangeChannel(static_cast<int>(id)) >= 0)
    value = ProgramValueOf(value);
  normalized = value;
  return kResultOk;
}

ParamValue PLUGIN_API CVST3Controller::normalizedParamToPlain(ParamID id, ParamValue normalized)
{
  // The processor's parameters convert over their own range; every other id is left to the layout.
  // plainParamToNormalized makes the same split.
  if (GetParam(id) != nullptr)
    return ToPlain(static_cast<int>(id), normalized);
  return m_layout.AddedToPlain(id, normalized);
}

ParamValue PLUGIN_API CVST3Controller::plainParamToNormalized(ParamID id, ParamValue plain)
{
  if (GetParam(id) != nullptr)
    return ToNormalized(static_cast<int>(id), plain);
  return m_layout.AddedToNormalized(id, plain);
}

ParamValue PLUGIN_API CVST3Controller::getParamNormalized(ParamID id)
{
  if (const auto* param = GetParam(id))
    return ToNormalized(static_cast<int>(id), param->GetValue());
  return GetAddedValue(id);
}

tresult PLUGIN_API CVST3Controller::setParamNormalized(ParamID id, ParamValue value)
{
  // A known id that is neither an input nor above the factory preset id is accepted without
  // changing anything.
  if (!m_layout.IsKnown(id))
    return kResultFalse;
  if (m_layout.IsInput(id))
    m_processor.SetParameterValueAt(static_cast<int>(id), 0, ToPlain(static_cast<int>(id), value));
  else if (id > static_cast<ParamID>(m_layout.GetFactoryPresetId()))
  {
    // Normalized values as every other parameter takes them.
    if (std::isnan(value))
      return kInvalidArgument;
    // The slot is the distance from the factory preset id, the same offset GetAddedValue reads.
    // IsKnown has bounded the id, and the unsigned subtraction cannot wrap because the id is
    // greater.
    m_addedValues[id - m_layout.GetFactoryPresetId()].store(std::clamp(value, 0.0, 1.0), std::memory_order_relaxed);
  }
  return kResultOk;
}

IPlugView* PLUGIN_API CVST3Controller::createView(FIDString name)
{
  if (m_editor == nullptr || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
    return nullptr;
  // The view may fail to be built; the exception must not cross into the host, which gets null as
  // for an unknown view name.
  try
  {
    return new CVST3PlugEditor(*m_editor, m_owner);
  }
  catch (...)
  {
    return nullptr;
  }
}

tresult PLUGIN_API CVST3Controller::setComponentHandler(IComponentHandler* handler)
{
  const Korva::Core::CScopedLock guard(m_handlerLock);
  // Setting the same handler again changes no counts. Otherwise the new one is referenced before
  // the old one is released, and the controller owns exactly one reference to the handler it
  // holds.
  if (handler == m_handler)
    return kResultOk;
  if (handler != nullptr)
    handler->addRef();
  if (m_handler != nullptr)
    m_handler->release();
  m_handler = handler;
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getMidiControllerAssignment(int32, int16 channel, CtrlNumber controller,
                                                                ParamID& id)
{
  // Only the mapped range: other channels and controller numbers would land
  // on another channel's parameters or beyond the list.
  if (channel < 0 || channel >= CVST3ParamLayout::kChannels || controller < 0 ||
      controller >= CVST3ParamLayout::kControllersPerChannel)
    return kResultFalse;
  // The reverse of GetController: ReadParameterChanges in the component turns values arriving for
  // this id back into a controller event on the same channel.
  id = static_cast<ParamID>(m_layout.GetControllerId(channel, controller));
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getUnitInfo(int32 index, UnitInfo& info)
{
  std::memset(&info, 0, sizeof(info));
  if (index == 0)
  {
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    CopyText("Main Unit", info.name);
    info.programListId = kProgramListId;
    return kResultOk;
  }
  // Unit n belongs to channel n - 1: unit 1 is the one the "Program Change 1" parameter names in
  // its unitId.
  info.id = index;
  info.parentUnitId = kRootUnitId;
  CopyText("MIDI Program Change", info.name);
  info.programListId = index;
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getProgramListInfo(int32 index, ProgramListInfo& info)
{
  std::memset(&info, 0, sizeof(info));
  if (index != 0)
    return kResultFalse;
  info.id = kProgramListId;
  CopyText("Factory Presets", info.name);
  info.programCount = 0;
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getProgramName(ProgramListID list, int32 index, String128 name)
{
  if (list != kProgramListId)
    return kResultFalse;
  if (name != nullptr && m_factoryPresets != nullptr && index >= 0 && index < m_factoryPresets->GetCount())
    CopyText("Program", name);
  return kResultOk;
}
} // namespace KorvaExt::VST3Plugin
