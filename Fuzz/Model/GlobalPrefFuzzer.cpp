// The file "global.pref": the module's global settings read by the default
// settings of a plug-in with 3 input and 2 output parameters. Whatever they
// read keeps the program-change channel, the refresh rate and every CC
// setting in range; what they write back reads back into settings that
// write the same document again.

#include "FuzzCheck.h"

#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Korva::Audio::Plugin;
using Korva::DataModel::Objects::CLinearPositionMapper;
using Korva::DataModel::Objects::CParamInfo;
using Korva::DataModel::Objects::IConstParamInfo;
using Korva::Serialization::CXmlDataObject;

class CInfos : public Korva::Containers::TConstPointersVectorView<IConstParamInfo, std::unique_ptr<CParamInfo>>
{
public:
  explicit CInfos(int count)
  {
    for (int index = 0; index < count; ++index)
      items.push_back(
          std::make_unique<CParamInfo>(Korva::DataModel::Objects::kReal, "p", "", "", nullptr, 0.0, 10.0, 0.0,
                                       new CLinearPositionMapper(Korva::DataModel::Objects::kReal, 0.0, 10.0)));
  }
};

// Paths without a preferences file: nothing is read from or written to disk.
const CAudioPluginDllFilePaths& Paths()
{
  static const CAudioPluginDllFilePaths paths = [] {
    SPluginPathRoots roots;
    roots.moduleFile = "/opt/Trellion/Trellion.so";
    return CAudioPluginDllFilePaths(nullptr, roots);
  }();
  return paths;
}

std::string Written(const CAudioPluginDefaultSettings& settings)
{
  CXmlDataObject document("GlobalSettings", 0);
  KORVA_FUZZ_CHECK(settings.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string result(text);
  delete[] text;
  return result;
}

void CheckRanges(CAudioPluginDefaultSettings& settings)
{
  KORVA_FUZZ_CHECK(settings.GetProgramChangeChannel() >= -1 && settings.GetProgramChangeChannel() <= 16);
  const double rate = settings.GetOutputRefreshRate();
  KORVA_FUZZ_CHECK(std::isfinite(rate) && rate > 0.0);
  CInputMIDICCSettings inputs;
  inputs.SetSize(3);
  settings.GetInputCCSettings(inputs);
  for (int index = 0; index < inputs.GetCount(); ++index)
  {
    const IMIDICCSetting& setting = *inputs.GetAt(index);
    KORVA_FUZZ_CHECK(setting.GetChannel() >= 0 && setting.GetChannel() <= 16);
    KORVA_FUZZ_CHECK(setting.GetNumber() >= 0 && setting.GetNumber() <= GetMIDICCNumberLimit(setting.GetType()));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CXmlDataObject input("GlobalSettings", 0);
  if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  CAudioPluginDefaultSettings settings(Paths());
  settings.Init(CInfos(3), CInfos(2));
  settings.DeSerializeFrom(input);
  CheckRanges(settings);

  // The skin path settles after one write (relative inside the data folder,
  // absolute outside); from then on a round trip changes nothing.
  const std::string first = Written(settings);
  CXmlDataObject reread("GlobalSettings", 0);
  KORVA_FUZZ_CHECK(reread.LoadFromString(first.data(), first.size()));
  CAudioPluginDefaultSettings again(Paths());
  again.Init(CInfos(3), CInfos(2));
  KORVA_FUZZ_CHECK(again.DeSerializeFrom(reread));
  CheckRanges(again);
  const std::string second = Written(again);
  CXmlDataObject third("GlobalSettings", 0);
  KORVA_FUZZ_CHECK(third.LoadFromString(second.data(), second.size()));
  CAudioPluginDefaultSettings last(Paths());
  last.Init(CInfos(3), CInfos(2));
  KORVA_FUZZ_CHECK(last.DeSerializeFrom(third));
  KORVA_FUZZ_CHECK(Written(last) == second);
  return 0;
}
