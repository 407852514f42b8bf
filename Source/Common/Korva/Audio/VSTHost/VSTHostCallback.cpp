/*
 * Answers the requests a plug-in makes of its host. Each call first resolves the effect to an open
 * adapter, then a switch on the opcode either gives a fixed reply or forwards the request to the
 * adapter's processor, parameters or editor. Requests that need an adapter do nothing or give a
 * fixed answer when there is none.
 */
#include "Korva/Audio/VSTHost/VSTHostCallback.h"

#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Platform/VST2/VST2Interface.h"

#include <cstring>

namespace Korva::Audio::VSTHost {

namespace {

constexpr intptr_t kHostVersion = 2400;
constexpr intptr_t kVendorVersion = 1000;
constexpr intptr_t kLanguageEnglish = 1;
constexpr intptr_t kSampleRateWithoutAdapter = 44100;
constexpr intptr_t kBlockSizeWithoutAdapter = 512;
// WriteHostText writes this many bytes whatever the text's length, so the plug-in's buffer must
// hold all 64.
constexpr size_t kHostTextRoom = 64;

void WriteHostText(void* ptr, const char* text)
{
  if (ptr == nullptr)
    return;
  char block[kHostTextRoom] = {};
  // Copying at most 63 bytes into a zeroed block keeps the last byte zero. "Vantrel Audio" fills
  // 13 bytes and the other 51 stay zero.
  std::strncpy(block, text, kHostTextRoom - 1);
  std::memcpy(ptr, block, kHostTextRoom);
}

intptr_t CanDo(CVSTPluginAdapter* adapter, const char* text)
{
  if (text == nullptr)
    return 0;
  if (std::strcmp(text, "sizeWindow") == 0)
  {
    // A plug-in that asks this can report its size through audioMasterSizeWindow, so polling stops
    // here. The question thus has a side effect, and the answer is 1 even without an editor.
    if (adapter != nullptr && adapter->GetEditorAdapter() != nullptr)
      adapter->GetEditorAdapter()->StopPollingSize();
    return 1;
  }
  static constexpr const char* kYes[] = {"sendVstEvents", "sendVstMidiEvent", "receiveVstMidiEvent",
                                         "receiveVstEvents", "shellCategory", "sendVstTimeInfo"};
  for (const char* yes : kYes)
    if (std::strcmp(text, yes) == 0)
      return 1;
  return 0;
}

CVSTHostParamAdapter* FindParam(CVSTPluginAdapter* adapter, int32_t index)
{
  // The result may be null, so callers test it before use.
  return adapter != nullptr ? adapter->GetVSTProcessor().GetParamsAdapter().Find(index) : nullptr;
}

} // namespace

intptr_t VSTHostCallback(VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
  CVSTPluginAdapter* adapter = CVSTPluginAdapter::FromEffect(effect);
  // An adapter that is not open counts as absent, so the cases below need to test only for null.
  if (adapter != nullptr && !adapter->IsOpen())
    adapter = nullptr;
  switch (opcode)
  {
  case VST2::audioMasterAutomate:
    // The value in the call's last argument is ignored; the parameter object is told only that a
    // change took place.
    if (CVSTHostParamAdapter* param = FindParam(adapter, index))
      param->OnValueChanged();
    return 0;
  case VST2::audioMasterVersion:
    return kHostVersion;
  case VST2::audioMasterCurrentId:
    // This needs no adapter, because a shell asks while its entry point is still running.
    return GetVSTCurrentIdAnswer();
  case VST2::audioMasterGetTime:
    return adapter != nullptr ? reinterpret_cast<intptr_t>(adapter->GetVSTProcessor().RequestTimeInfo()) : 0;
  case VST2::audioMasterProcessEvents:
    return adapter != nullptr && adapter->GetVSTProcessor().ReceiveEvents(static_cast<const VST2::VstEvents*>(ptr))
               ? 1
               : 0;
  case VST2::audioMasterSizeWindow:
    // The width comes in index and the height in value.
    if (adapter != nullptr && adapter->GetEditorAdapter() != nullptr)
      adapter->GetEditorAdapter()->SetSizeFromPlugin(index, static_cast<int>(value));
    return 1;
  case VST2::audioMasterGetSampleRate:
    // The rate passes through float and loses its fraction, so 44117.6 is answered as 44117.
    return adapter != nullptr ? static_cast<intptr_t>(static_cast<float>(adapter->GetVSTProcessor().GetSampleRate()))
                              : kSampleRateWithoutAdapter;
  case VST2::audioMasterGetBlockSize:
    return adapter != nullptr ? adapter->GetVSTProcessor().GetBlockSizeAnswer() : kBlockSizeWithoutAdapter;
  case VST2::audioMasterIOChanged:
    if (adapter == nullptr)
      return 0;
    adapter->GetVSTProcessor().OnIOChanged();
    return 1;
  case VST2::audioMasterGetCurrentProcessLevel:
    return adapter != nullptr ? adapter->GetVSTProcessor().GetProcessLevel() : 0;
  case VST2::audioMasterGetVendorString:
    WriteHostText(ptr, "Vantrel Audio");
    return 0;
  case VST2::audioMasterGetProductString:
    WriteHostText(ptr, "Vantrel's VST Host");
    return 0;
  case VST2::audioMasterGetVendorVersion:
    return kVendorVersion;
  case VST2::audioMasterCanDo:
    return CanDo(adapter, static_cast<const char*>(ptr));
  case VST2::audioMasterGetLanguage:
    return kLanguageEnglish;
  case VST2::audioMasterUpdateDisplay:
    if (adapter != nullptr)
      adapter->GetVSTProcessor().GetParamsAdapter().UpdateDisplay();
    return 0;
  case VST2::audioMasterBeginEdit:
    if (CVSTHostParamAdapter* param = FindParam(adapter, index))
      param->OnBeginEdit();
    return 0;
  case VST2::audioMasterEndEdit:
    if (CVSTHostParamAdapter* param = FindParam(adapter, index))
      param->OnEndEdit();
    return 0;
  default:
    return 0;
  }
}

} // namespace Korva::Audio::VSTHost
