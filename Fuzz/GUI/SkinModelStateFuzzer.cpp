// A skin model's state as presets and host chunks hand it over. The first
// byte picks whether the rest, an XML document, is read as a complete or an
// incremental stream. A read that fails changes no value of the model (a
// document without any "state" read completely sets the defaults instead); a
// read that succeeds writes back a state that a second model of the same
// objects reads to the same values.

#include "FuzzCheck.h"
#include "Support/IncrementalStreamView.h"

#include <Korva/AppEngine/SkinModel/CSkinModel.h>
#include <Korva/DataModel/Objects/Params/CCaptureParam.h>
#include <Korva/DataModel/Objects/Params/CCaptureString.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <string>

namespace {
using namespace Korva;

// Two parameters and a string, persistent under the names the corpus uses.
struct SModel
{
  SModel()
  {
    gain.GetWritableInfo().SetMax(10);
    gain.GetWritableInfo().SetDefault(1);
    level.GetWritableInfo().SetMax(10);
    level.GetWritableInfo().SetDefault(2);
    model.AddParam("gain", &gain, nullptr, 0);
    model.AddParam("level", &level, nullptr, 0);
    model.AddString("title", &title, nullptr, 0);
    for (const char* id : {"gain", "level", "title"})
      model.MakePersistent(id, nullptr);
  }
  void Set(double g, double l, const char* t)
  {
    gain.SetValue(g);
    level.SetValue(l);
    title.SetValue(t);
  }
  bool Has(double g, double l, const std::string& t) const
  {
    const char* text = title.GetValue();
    return gain.GetValue() == g && level.GetValue() == l && t == (text != nullptr ? text : "");
  }

  DataModel::Objects::CCaptureParam gain, level;
  DataModel::Objects::CCaptureString title;
  AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
};

// Whether the stream holds a "state" level at all.
struct CProbe : Serialization::IDeSerialize
{
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

std::string Save(const AppEngine::CSkinModel& model)
{
  Serialization::CXmlDataObject document("Preset");
  KORVA_FUZZ_CHECK(model.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string saved(text);
  delete[] text;
  return saved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const bool incremental = (data[0] & 1) != 0;
  Serialization::CXmlDataObject document("Preset");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data + 1), size - 1))
    return 0;
  const Testing::CIncrementalStreamView view(document);
  const Serialization::IReadDataStream& stream =
      incremental ? static_cast<const Serialization::IReadDataStream&>(view) : document;

  SModel first;
  first.Set(3, 4, "before");
  CProbe probe;
  const bool hasState = stream.ReadObject("state", probe);
  if (!first.model.DeSerializeFrom(stream))
  {
    if (!hasState && !incremental)
      KORVA_FUZZ_CHECK(first.Has(1, 2, ""));
    else
      KORVA_FUZZ_CHECK(first.Has(3, 4, "before"));
    return 0;
  }

  const std::string saved = Save(first.model);
  Serialization::CXmlDataObject reloaded("Preset");
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  SModel second;
  second.Set(9, 8, "other");
  KORVA_FUZZ_CHECK(second.model.DeSerializeFrom(reloaded));
  const char* title = first.title.GetValue();
  KORVA_FUZZ_CHECK(second.Has(first.gain.GetValue(), first.level.GetValue(), title != nullptr ? title : ""));
  return 0;
}
