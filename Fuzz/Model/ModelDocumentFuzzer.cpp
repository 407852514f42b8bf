// A MODEL document read in its two passes by the skin model factory, with the
// caller's objects entered between them as a model load does. Whatever the
// text: the pre-pass builds nothing and its flag tells its result; a failed
// pre-pass stops the load before the second pass; every failed load ends
// with the fatal message; a load that succeeds has run the build to its end
// (state cleaned, model enabled) and made persistent only entries the
// document declared persistent, and links that tie the caller's parameter to
// itself leave it within its range after a write. Every parameter and
// string of a loaded model reads without fault, and a selector's index stays
// within -1 and its list's length whatever is written to it. An OpenUrl
// action the document runs never starts a program here: the opener only
// checks that it is handed a web address.

#include "FuzzCheck.h"

#include <Korva/AppEngine/SkinModel/CSkinModel.h>
#include <Korva/AppEngine/SkinModel/COpenUrlFunctionWrapperCommand.h>
#include <Korva/AppEngine/SkinModel/CSkinModelFactory.h>
#include <Korva/AppEngine/SkinModel/TConnectCommand.h>
#include <Korva/AppEngine/SkinParser/CSkinParser.h>
#include <Korva/Containers/IConstValueIterator.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/DataModel/Objects/Params/CCaptureParam.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;

constexpr int kElementBudget = AppEngine::CSkinParser::kMaxExpandedElements / 10;

int CountEntries(const Runtime::IConstDynamicObjectsDictionary& objects)
{
  int count = 0;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  for (names->Start(); !names->IsDone(); names->Next())
    ++count;
  return count;
}

System::COpenReport CheckedOpener(const char* url)
{
  KORVA_FUZZ_CHECK(AppEngine::COpenUrlFunctionWrapperCommand::IsWebAddress(url));
  return {true, {}};
}

bool EndsWith(const std::string& text, const char* end)
{
  const size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// Reads every parameter and string of the model; writes out-of-range values
// to each selector index.
void ReadEverything(AppEngine::CSkinModel& model)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(model.GetObjects().CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  for (const std::string& name : names)
  {
    if (auto* param = AppEngine::GetTypedObject<DataModel::IConstCaptureParam>(model.GetObjects(), name.c_str(), false))
    {
      (void)param->GetValue();
      delete[] param->GetValueAsText();
    }
    if (auto* string = AppEngine::GetTypedObject<DataModel::IConstCaptureString>(model.GetObjects(), name.c_str(), false))
      KORVA_FUZZ_CHECK(string->GetValue() != nullptr);
    if (!EndsWith(name, ".selected_index"))
      continue;
    auto* index = AppEngine::GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), name.c_str(), false);
    if (index == nullptr)
      continue;
    const double max = index->GetInfo().GetMax();
    for (double written : {1e9, -1e9, 1.0})
    {
      index->SetValue(written);
      // The stored index is -1..count, and count is at most the list's n = max + 1.
      KORVA_FUZZ_CHECK(index->GetValue() >= -1.0 && index->GetValue() <= max + 1.0);
    }
  }
}

bool Logged(const CoreUtilities::CMemMessageLog& log, const char* text)
{
  for (int i = 0; i < log.GetMessageCount(); ++i)
    if (std::strcmp(log.GetMessageText(i), text) == 0)
      return true;
  return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  AppEngine::COpenUrlFunctionWrapperCommand::SetProcessOpener(&CheckedOpener);
  const std::string document(reinterpret_cast<const char*>(data), size);
  if (document.find('\0') != std::string::npos)
    return 0;
  DataModel::Objects::CCaptureParam gain;
  gain.GetWritableInfo().SetMax(1.0);
  gain.SetValue(0.25);
  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinParser parser(&log);
  parser.SetMaxExpandedElements(kElementBudget);
  AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
  AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);

  const bool prePass = factory.PreParseModelText(document.c_str());
  KORVA_FUZZ_CHECK(factory.IsPrePassDone() == prePass);
  KORVA_FUZZ_CHECK(CountEntries(model.GetObjects()) == 0);
  const bool used = model.GetExposure().IsExposed("gain");
  KORVA_FUZZ_CHECK(model.AddParam("gain", &gain, &model.GetExposure(), 0));
  KORVA_FUZZ_CHECK((model.GetObjects().GetObject("gain") != nullptr) == used);

  const bool loaded = factory.ParseModelText(document.c_str(), true);
  KORVA_FUZZ_CHECK(!loaded || prePass);
  if (!prePass)
    KORVA_FUZZ_CHECK(!Logged(log, "Parsing the model..."));
  if (!loaded)
  {
    KORVA_FUZZ_CHECK(log.GetMessageCount() > 0);
    KORVA_FUZZ_CHECK(std::strcmp(log.GetMessageText(log.GetMessageCount() - 1), "Fatal error: model parsing failed") ==
                     0);
    return 0;
  }
  KORVA_FUZZ_CHECK(Logged(log, "Cleaning..."));
  // Whatever links the document ties to it, a write settles within range.
  gain.SetValue(0.7);
  KORVA_FUZZ_CHECK(gain.GetValue() >= 0.0 && gain.GetValue() <= 1.0);
  KORVA_FUZZ_CHECK(model.IsEnabled());
  ReadEverything(model);
  KORVA_FUZZ_CHECK(!factory.IsPrePassDone());
  if (model.GetPersistentObjects().GetObject("gain") != nullptr)
    KORVA_FUZZ_CHECK(document.find("gain") != std::string::npos || document.find('*') != std::string::npos ||
                     document.find('$') != std::string::npos || document.find('&') != std::string::npos);
  return 0;
}
