// What another program left on the clipboard, pasted into a parameter. The
// first byte chooses how the rest arrives: even, as plain text; odd, as the
// typed entry of a parameter. A text paste takes exactly what its enabled
// test accepts; a refused paste leaves the value alone; a typed entry that
// was pasted copies and pastes back the same value.

#include "FuzzCheck.h"

#include <Korva/AppEngine/GUIActions/CObjectDataProvider.h>
#include <Korva/AppEngine/GUIActions/CObjectDataReceiver.h>
#include <Korva/DataModel/Exposure/CDynamicObjectBuilder.h>
#include <Korva/DataModel/Objects/Params/CCaptureParam.h>
#include <Korva/System/Clipboard/CClipboard.h>
#include <Korva/System/Clipboard/ClipboardFormats.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {
using Korva::DataModel::Objects::CCaptureParam;

struct CParamObject
{
  CParamObject()
  {
    param.GetWritableInfo().SetMin(-1e300);
    param.GetWritableInfo().SetMax(1e300);
    param.SetValue(123.5);
    object.reset(Korva::DataModel::CDynamicObjectBuilder().CreateForParam(param, false));
  }
  CCaptureParam param;
  std::unique_ptr<Korva::Runtime::IDynamicObject> object;
};

bool SameValue(double a, double b)
{
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Pastes the clipboard into a new parameter; true with its value when taken.
bool Paste(const char* applicativeType, Korva::System::IClipboard& clipboard, double& value)
{
  CParamObject target;
  Korva::AppEngine::GUIActions::CObjectDataReceiver receiver;
  receiver.applicativeType.SetString(applicativeType);
  receiver.SetObject(target.object.get());
  const bool acceptable = receiver.CanReceive(clipboard);
  const bool taken = receiver.Receive(clipboard);
  KORVA_FUZZ_CHECK(!taken || acceptable);
  if (*applicativeType != '\0')
    KORVA_FUZZ_CHECK(taken == acceptable);
  if (!taken)
    KORVA_FUZZ_CHECK(target.param.GetValue() == 123.5);
  value = target.param.GetValue();
  return taken;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  Korva::System::CClipboard& clipboard = Korva::System::CClipboard::GetInstance();
  clipboard.Clear();
  const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool typed = (data[0] & 1) != 0;
  double value = 0;
  if (!typed)
  {
    Korva::System::SetClipboardText(clipboard, payload.c_str());
    Paste("system::text", clipboard, value);
    return 0;
  }
  CParamObject kind;
  const Korva::Core::CCharString format = Korva::AppEngine::ObjectClipboard::MakeFormat("", kind.object.get());
  clipboard.SetData(payload.data(), static_cast<int>(payload.size()), format.GetString());
  if (!Paste("", clipboard, value))
    return 0;
  CParamObject source;
  source.param.SetValue(value);
  Korva::AppEngine::CObjectDataProvider provider;
  provider.SetObject(source.object.get());
  clipboard.Clear();
  KORVA_FUZZ_CHECK(provider.WriteData(clipboard, nullptr));
  double again = 0;
  KORVA_FUZZ_CHECK(Paste("", clipboard, again));
  KORVA_FUZZ_CHECK(SameValue(again, value));
  return 0;
}
