/*
 * Connects one plug-in instance to the AAX host's data model. Processor parameters, adapters,
 * names and identifiers share one index, inputs before outputs, so an index found in one list is
 * used directly in the others. Host changes enter through SetParameterNormalized, while the
 * plug-in's own edits wait for OnTimer, which flushes the adapters and then refreshes the names.
 * State travels as XML text that AAXStateChunk packs and unpacks, with the text measured by
 * GetChunkSize kept for the next GetChunk. EffectInit has to run before anything can reach the
 * host, because the controller and the automation delegate are null until then.
 */
#include "KorvaExt/AAXPlugin/CAAXPluginParameters.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "KorvaExt/AAXPlugin/AAXStateChunk.h"
#include "Platform/Lifetime/ClosedAtUnload.h"

#include <string>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace KorvaExt::AAXPlugin {
using Korva::Audio::Plugin::CAudioPluginFromCore;
using Korva::Audio::Plugin::CAudioPluginInternals;
using Korva::Audio::Plugin::CHostParamAdapter;

namespace {
constexpr const char* kStateRootName = "Preset";
constexpr const char* kBypassIdentifier = "MasterBypassID";
// 'AXts': the host's recording flag is the byte at offset 9.
constexpr uint32_t kRecordingFlagOffset = 9;

// Joins both parts into one log line, for example "AAX plug-in: the state was not saved: the
// host's chunk is smaller than the state".
void ReportError(const char* what, const char* detail)
{
  Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, (std::string("AAX plug-in: ") + what + ": " + detail).c_str());
}

// A processor without an output list counts as 0 outputs, which makes every parameter an input.
int CountOutputs(const Korva::Audio::Plugin::IAudioProcessor& processor)
{
  const auto* outputs = processor.GetConstOutputParameters();
  return outputs != nullptr ? outputs->GetCount() : 0;
}
} // namespace

// m_processor refers to an object obtained from m_plugin, and m_algorithm takes m_processor, so
// the members must stay declared in that order.
CAAXPluginParameters::CAAXPluginParameters(const Korva::Audio::Plugin::PluginCreationRecord& record, uint32_t chunkID)
    : m_plugin(std::make_unique<CAudioPluginFromCore>(std::make_unique<CAudioPluginInternals>(record, "AAX"))),
      m_processor(m_plugin->GetAudioProcessor()), m_algorithm(m_processor), m_chunkID(chunkID)
{
  auto& params = m_processor.GetParameters();
  // Outputs sit at the end of the parameter list: with 10 parameters of which 3 are outputs,
  // m_inputCount is 7 and indexes 7 to 9 are outputs.
  m_inputCount = params.GetCount() - CountOutputs(m_processor);
  for (int i = 0; i < params.GetCount(); ++i)
  {
    m_adapters.push_back(std::make_unique<CHostParamAdapter>(i, *params.GetAt(i), nullptr, *this,
                                                             /*input=*/i < m_inputCount));
  }
  CHostParamAdapter::SetCoreDisplayInfos(m_adapters, m_plugin->GetInternals().GetCore(), m_inputCount);
  // Identifiers keep the names the parameters had when the host first saw
  // them; the names follow renames.
  const Korva::Core::CScopedLock guard(m_namesLock);
  for (int i = 0; i < params.GetCount(); ++i)
  {
    const std::string name =
        (i >= m_inputCount ? "OUT:" : "") + m_adapters[static_cast<size_t>(i)]->GetDisplayName();
    m_names.push_back(name);
    // Index 0 gets the fixed bypass identifier whatever its display name is; the other identifiers
    // start equal to their names, "OUT:" included.
    m_identifiers.push_back(i == 0 ? kBypassIdentifier : name);
  }
  // One the host never deletes is deleted at the module's unload.
  Korva::Platform::RegisterOpenObject(this, [](void* self) { delete static_cast<CAAXPluginParameters*>(self); });
}

CAAXPluginParameters::~CAAXPluginParameters()
{
  // Unregistering comes first so that the unload callback cannot delete an object that is already
  // being destroyed.
  Korva::Platform::UnregisterOpenObject(this);
  // The timer has to stop before the adapters and the plug-in go, since OnTimer uses both. The
  // command is a member of this object, so the loop must not delete it.
  m_loop.Get()->RemoveTimer(&m_timer, /*deleteIt=*/false);
  // The adapters were built on the plug-in's parameters and are therefore released before it.
  m_adapters.clear();
  m_plugin.reset();
}

AAX::Result CAAXPluginParameters::EffectInit(AAX::AAX_IController* controller, AAX::AAX_ITransport* transport,
                                             AAX::AAX_IAutomationDelegate* automation)
{
  // A null controller is refused before any member changes, so a failed call leaves the instance
  // as it was.
  if (controller == nullptr)
    return AAX::AAX_ERROR_NULL_OBJECT;
  m_controller = controller;
  m_automation = automation;
  AAX::StemFormat input = 0;
  AAX::StemFormat output = 0;
  controller->GetInputStemFormat(&input);
  controller->GetOutputStemFormat(&output);
  float rate = 0.0f;
  controller->GetSampleRate(&rate);
  m_algorithm.SetHostChannels(AAX::StemChannelCount(input), AAX::StemChannelCount(output));
  m_algorithm.AttachHost(controller, transport, rate);
  // The packet's content is the pointer, not the algorithm object: its size is that of one
  // pointer, and the source is a member, so it outlives this call.
  m_postedAlgorithm = &m_algorithm;
  controller->PostPacket(AAX::kField_Algorithm, &m_postedAlgorithm, sizeof(m_postedAlgorithm));
  // The timer starts last, so its ticks find the controller, the delegate and the algorithm
  // already set up.
  m_loop.Get()->AddTimer(kTimerPeriodMs, &m_timer);
  return AAX::AAX_SUCCESS;
}

AAX::Result CAAXPluginParameters::NotificationReceived(uint32_t type, const void* data, uint32_t size)
{
  // Types not listed here are accepted and ignored, so the host gets success for them too.
  switch (type)
  {
  case AAX::kNotification_ProcessingState:
    if (data != nullptr && size == 4)
    {
      // Copying the bytes avoids assuming that the host's data is aligned for an int32_t.
      int32_t state = 0;
      std::memcpy(&state, data, 4);
      // Only the values 3 and 5 turn offline on; any other value turns it off again.
      m_algorithm.SetOffline(state == 3 || state == 5);
    }
    break;
  case AAX::kNotification_OfflineOn: m_algorithm.SetOffline(true); break;
  case AAX::kNotification_OfflineOff: m_algorithm.SetOffline(false); break;
  // The shortest record read has 10 bytes, as offset 9 is the tenth; a shorter one leaves the
  // recording flag as it was.
  case AAX::kNotification_TransportState:
    // The flag is read only from a record long enough to hold it.
    if (data != nullptr && size > kRecordingFlagOffset)
      m_algorithm.SetRecording(static_cast<const uint8_t*>(data)[kRecordingFlagOffset] != 0);
    break;
  default: break;
  }
  return AAX::AAX_SUCCESS;
}

// ---- Parameters ----

AAX::Result CAAXPluginParameters::SetParameterNormalized(const std::string& identifier, double normalized)
{
  for (size_t i = 0; i < m_identifiers.size(); ++i)
    if (m_identifiers[i] == identifier)
    {
      // Writing to an output is ignored but reported as success, so only an unknown identifier
      // gives an error.
      if (static_cast<int>(i) >= m_inputCount)
        return AAX::AAX_SUCCESS; // outputs are the plug-in's
      m_processor.SetParameterValueAt(static_cast<int>(i), 0, m_adapters[i]->ToPlain(normalized));
      return AAX::AAX_SUCCESS;
    }
  return AAX::AAX_ERROR_NULL_OBJECT;
}

AAX::Result CAAXPluginParameters::GetCurveData(uint32_t type, const float* inputs, uint32_t count, float* outputs)
{
  const char* name = type == AAX::FourCC("AXeq") ? "EQ" : type == AAX::FourCC("AXdy") ? "Dynamics" : nullptr;
  // Null arrays are allowed when count is 0, because nothing is then read or written.
  if (name == nullptr || (count > 0 && (inputs == nullptr || outputs == nullptr)))
    return AAX::AAX_ERROR_UNIMPLEMENTED;
  Korva::Audio::Plugin::CAudioPluginInternalsBase& internals = m_plugin->GetInternals();
  const auto& infos = internals.GetCore().GetOutputCurvesInfo();
  auto& curves = internals.GetOutputCurves();
  // Descriptions and published curves are matched by index, so the loop stops at the shorter of
  // the two lists.
  for (int i = 0; i < std::min(infos.GetCount(), curves.GetCount()); ++i)
  {
    const char* curveName = infos.GetAt(i)->GetName();
    if (curveName == nullptr || std::strcmp(curveName, name) != 0)
      continue;
    // The created function belongs to this call and is freed on each way out. Null means there is
    // no value yet, and the search ends there without trying later entries.
    const std::unique_ptr<const Korva::Math::IFunction> curve(curves.GetItem(i).CreateValue());
    if (curve == nullptr)
      return AAX::AAX_ERROR_UNIMPLEMENTED;
    for (uint32_t k = 0; k < count; ++k)
      outputs[k] = static_cast<float>(curve->Evaluate(inputs[k]));
    return AAX::AAX_SUCCESS;
  }
  return AAX::AAX_ERROR_UNIMPLEMENTED;
}

// Returns a copy made under the lock, so the caller's string survives a later rename. The index is
// not checked and must lie between 0 and GetParameterCount() - 1.
std::string CAAXPluginParameters::GetName(int index) const
{
  const Korva::Core::CScopedLock guard(m_namesLock);
  return m_names[static_cast<size_t>(index)];
}

std::string CAAXPluginParameters::GetShortenedName(int index, int length) const
{
  const std::string full = GetName(index);
  if (length < 0 || static_cast<size_t>(length) >= full.size())
    return full;
  // Drops the 4 characters of "OUT:". Take "OUT:Gain Reduction", 18 characters: length 20 returns
  // it whole, 16 abbreviates the full name, 14 returns "Gain Reduction" exactly, and 8 abbreviates
  // that bare name.
  const std::string bare = index >= m_inputCount ? full.substr(4) : full;
  const std::string& source = length >= 16 ? full : bare;
  // This can succeed only for the bare name; the full name was already found too long above.
  if (static_cast<size_t>(length) >= source.size())
    return source;
  return Korva::Graphics::AbbreviateText(source.c_str(), length).GetString();
}

double CAAXPluginParameters::GetParameterNormalized(int index) const
{
  return m_adapters[static_cast<size_t>(index)]->GetNormalized();
}

void CAAXPluginParameters::OnTimer()
{
  const Korva::Core::CScopedLock guard(m_flushLock);
  // The request is cleared before the flush, so one raised while the flush runs is kept for the
  // next tick.
  if (m_flushRequested.exchange(false))
    CHostParamAdapter::FlushAll(m_adapters);
  RefreshParameters();
}

void CAAXPluginParameters::RefreshParameters()
{
  if (!m_plugin->GetInternals().TakeDisplayChanged())
    return;
  // Starts at 1, so the first parameter keeps the name it had at construction.
  for (size_t i = 1; i < m_adapters.size(); ++i)
  {
    const std::string name =
        (static_cast<int>(i) >= m_inputCount ? "OUT:" : "") + m_adapters[i]->GetDisplayName();
    {
      // The lock covers only the comparison and the replacement. It is released before the host is
      // notified, so the host's code does not run while the names are locked.
      const Korva::Core::CScopedLock guard(m_namesLock);
      if (m_names[i] == name)
        continue;
      m_names[i] = name;
    }
    if (m_controller != nullptr)
    {
      // The host is told the unchanged identifier, not the new name, and the size includes the
      // terminating zero: "Gain" is sent as 5 bytes.
      const std::string& identifier = m_identifiers[i];
      m_controller->SendNotification(AAX::kNotification_ParameterName, identifier.c_str(),
                                     static_cast<uint32_t>(identifier.size() + 1));
    }
  }
  // Sent once per reported change, even when no name turned out different.
  if (m_controller != nullptr)
    m_controller->SendNotification(AAX::kNotification_ParameterMapping, nullptr, 0);
}

// This and the two edit methods below address the host by identifier, which renames do not affect,
// and do nothing until EffectInit has supplied the delegate.
void CAAXPluginParameters::BeginEdit(int index)
{
  if (m_automation != nullptr)
    m_automation->PostTouchRequest(m_identifiers[static_cast<size_t>(index)].c_str());
}

void CAAXPluginParameters::Automate(int index, double normalized)
{
  if (m_automation != nullptr)
    m_automation->PostSetValueRequest(m_identifiers[static_cast<size_t>(index)].c_str(), normalized);
}

void CAAXPluginParameters::EndEdit(int index)
{
  if (m_automation != nullptr)
    m_automation->PostReleaseRequest(m_identifiers[static_cast<size_t>(index)].c_str());
}

// ---- Chunks ----

bool CAAXPluginParameters::WriteStateText(std::string& text)
{
  Korva::Serialization::CXmlDataObject document(kStateRootName);
  char* printed = nullptr;
  // The steps stop at the first failure, and text is assigned only when all succeed, so the
  // caller's string is otherwise unchanged.
  const bool written = m_plugin->SerializeTo(document) && document.SaveToString(printed) && printed != nullptr;
  if (written)
    text = printed;
  // The printed buffer is owned here and released on failure as well; deleting null has no effect.
  delete[] printed;
  return written;
}

// Index 0 gives the base's chunk and index 1 the plug-in's; others, such as -1 or 2, fail and
// leave id alone.
AAX::Result CAAXPluginParameters::GetChunkIDFromIndex(int index, uint32_t& id) const
{
  if (index == kBaseChunkCount)
  {
    id = m_chunkID;
    return AAX::AAX_SUCCESS;
  }
  if (index >= 0 && index < kBaseChunkCount)
  {
    id = kBaseChunkID;
    return AAX::AAX_SUCCESS;
  }
  return AAX::AAX_ERROR_NULL_OBJECT;
}

AAX::Result CAAXPluginParameters::GetChunkSize(uint32_t id, uint32_t& size)
{
  if (!IsOwnChunk(id))
    return AAX::AAX_ERROR_NULL_OBJECT;
  const Korva::Core::CScopedLock guard(m_chunkLock);
  // Clearing first means that a failed call leaves no older text for GetChunk to send.
  m_cachedText.clear();
  size = 0;
  std::string text;
  if (!WriteStateText(text))
  {
    ReportError("the state was not saved", "the plug-in could not write its document");
    return AAX::AAX_ERROR_NULL_OBJECT;
  }
  m_cachedText = text;
  size = static_cast<uint32_t>(AAXStateChunk::SizeFor(m_cachedText));
  return AAX::AAX_SUCCESS;
}

AAX::Result CAAXPluginParameters::GetChunk(uint32_t id, uint8_t* chunk, size_t capacity)
{
  if (!IsOwnChunk(id))
    return AAX::AAX_ERROR_NULL_OBJECT;
  const Korva::Core::CScopedLock guard(m_chunkLock);
  // The cached text serves one call. A moved-from string has unspecified content, so it is cleared
  // explicitly; a second GetChunk without a new size call then serialises the current state.
  std::string text = std::move(m_cachedText);
  m_cachedText.clear();
  if (text.empty() && !WriteStateText(text))
  {
    ReportError("the state was not saved", "the plug-in could not write its document");
    return AAX::AAX_ERROR_NULL_OBJECT;
  }
  // The state may have grown since the host asked for the size: nothing is
  // written past the room it gave.
  if (!AAXStateChunk::Write(text, chunk, capacity))
  {
    ReportError("the state was not saved", "the host's chunk is smaller than the state");
    return AAX::AAX_ERROR_NULL_OBJECT;
  }
  return AAX::AAX_SUCCESS;
}

// The chunk is unpacked and parsed completely before the plug-in sees it, so a damaged chunk or
// document leaves the current state untouched.
AAX::Result CAAXPluginParameters::SetChunk(uint32_t id, const uint8_t* chunk, size_t size)
{
  // The base's parameter chunk is not read: the plug-in's state comes from
  // its own chunk only.
  if (!IsOwnChunk(id))
    return AAX::AAX_SUCCESS;
  std::string text;
  const AAXStateChunk::EReadResult read = AAXStateChunk::ReadText(chunk, size, m_chunkID, text);
  if (read != AAXStateChunk::EReadResult::kOk)
  {
    ReportError("the host's state was refused", AAXStateChunk::Describe(read));
    return AAX::AAX_ERROR_NULL_OBJECT;
  }
  Korva::Serialization::CXmlDataObject document;
  if (!document.LoadFromString(text.c_str(), text.size()))
  {
    ReportError("the host's state was refused", "the document does not load");
    return AAX::AAX_ERROR_NULL_OBJECT;
  }
  if (!m_plugin->DeSerializeFrom(document))
  {
    ReportError("the host's state was refused", "the plug-in could not read it");
    return AAX::AAX_ERROR_NULL_OBJECT;
  }
  return AAX::AAX_SUCCESS;
}

AAX::Result CAAXPluginParameters::CompareActiveChunk(uint32_t id, const uint8_t* chunk, size_t size, bool& equal)
{
  // Set before any exit: a foreign, unreadable or unwritable state reports success with equal
  // false.
  equal = false;
  if (!IsOwnChunk(id))
    return AAX::AAX_SUCCESS;
  std::string theirs;
  if (AAXStateChunk::ReadText(chunk, size, m_chunkID, theirs) != AAXStateChunk::EReadResult::kOk)
    return AAX::AAX_SUCCESS;
  std::string ours;
  if (!WriteStateText(ours))
    return AAX::AAX_SUCCESS;
  // The texts are compared character by character, so the same settings printed differently count
  // as different.
  equal = ours == theirs;
  return AAX::AAX_SUCCESS;
}

AAX::Result CAAXPluginParameters::GetCustomData(uint32_t block, uint32_t size, void* data, uint32_t& written) const
{
  written = 0;
  if (block != AAX::kCustomData_Editor)
    return AAX::AAX_ERROR_NULL_OBJECT;
  // The buffer must be exactly one pointer wide, 8 bytes in a 64-bit process, since the editor's
  // address itself is copied.
  if (size != sizeof(void*) || data == nullptr)
    return AAX::AAX_ERROR_NULL_OBJECT;
  void* editor = m_plugin->GetInternals().GetEditor();
  std::memcpy(data, &editor, sizeof(editor));
  written = sizeof(editor);
  return AAX::AAX_SUCCESS;
}
} // namespace KorvaExt::AAXPlugin
