#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "Platform/Lifetime/ClosedAtUnload.h"

#include <memory>

namespace KorvaExt::VSTPlugin {
namespace {

intptr_t Dispatcher(VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  CVSTPlug* plug = CVSTPlug::FromEffect(effect);
  if (plug == nullptr)
    return 0;
  try
  {
    if (opcode == VST2::effClose)
    {
      Korva::Platform::UnregisterOpenObject(plug);
      delete plug;
      return 1;
    }
    return plug->Dispatch(opcode, index, value, ptr, opt);
  }
  catch (...)
  {
    return 0;
  }
}

// VST 1's accumulating process is not offered (effFlagsCanReplacing tells
// hosts so); one that calls it anyway gets its outputs left as they are.
void ProcessAccumulating(VST2::AEffect*, float**, float**, int32_t) {}

void SetParameter(VST2::AEffect* effect, int32_t index, float value)
{
  CVSTPlug* plug = CVSTPlug::FromEffect(effect);
  if (plug == nullptr)
    return;
  try
  {
    plug->SetParameter(index, value);
  }
  catch (...)
  {
  }
}

float GetParameter(VST2::AEffect* effect, int32_t index)
{
  CVSTPlug* plug = CVSTPlug::FromEffect(effect);
  if (plug == nullptr)
    return 0.0f;
  try
  {
    return plug->GetParameter(index);
  }
  catch (...)
  {
    return 0.0f;
  }
}

// An instance the host never closed, at the module's unload: as effClose.
void CloseLeftOpen(void* plug)
{
  delete static_cast<CVSTPlug*>(plug);
}

// Takes back what the record hands over when no effect was built.
void DeleteRecordObjects(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  delete record.core;
  delete record.editor;
  record.core = nullptr;
  record.editor = nullptr;
}
} // namespace

VST2::AEffect* CreateVSTPlugInstance(VST2::HostCallback host, int32_t uniqueId, FillCreationRecord fill)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  try
  {
    if (host == nullptr || fill == nullptr || host(nullptr, VST2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
      return nullptr;
    Korva::Audio::Plugin::ResetPluginCreationRecord(record);
    fill(record);
    CVSTPlug* plug = CVSTPlug::Create(host, uniqueId, record);
    if (plug == nullptr)
    {
      DeleteRecordObjects(record);
      return nullptr;
    }
    Korva::Platform::RegisterOpenObject(plug, &CloseLeftOpen);
    VST2::AEffect* effect = plug->GetEffect();
    effect->dispatcher = &Dispatcher;
    effect->process = &ProcessAccumulating;
    // Beside the block it runs, in the effect's own file (see CVSTPlug).
    effect->processReplacing = &CVSTPlug::ProcessReplacingEntry;
    effect->setParameter = &SetParameter;
    effect->getParameter = &GetParameter;
    return effect;
  }
  catch (...)
  {
    return nullptr;
  }
}

} // namespace KorvaExt::VSTPlugin
