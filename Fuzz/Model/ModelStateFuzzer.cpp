// The model state as presets, host chunks, clipboard data and undo steps hand
// it over. The first byte picks how it is read: as an XML document or a
// binary blob, complete or incremental; the rest is the document. A state
// that reads writes back a document that reads into a fresh state which
// writes the same document again; its lists are sorted and within their
// bounds. It is then restored into a small model of every kind, which must
// keep its collections within their bounds.

#include "FuzzCheck.h"
#include "Support/IncrementalStreamView.h"

#include <Korva/AppEngine/ModelState/CModelState.h>
#include <Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h>
#include <Korva/DataModel/CDataModelPersistencyPolicy.h>
#include <Korva/DataModel/CObjectsGroup.h>
#include <Korva/DataModel/Exposure/CDynamicObjectBuilder.h>
#include <Korva/DataModel/ICollection.h>
#include <Korva/DataModel/Objects/Curves/CCaptureCurve.h>
#include <Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h>
#include <Korva/DataModel/Objects/Params/CCaptureParam.h>
#include <Korva/DataModel/Objects/Params/CCaptureString.h>
#include <Korva/DataModel/Objects/Params/CMTSharedMetadata.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
using namespace Korva;
using AppEngine::CModelState;

// The text comes back through a raw pointer that this function must release with delete[], so it
// is copied into the string first. Both documents compared at the end are made here under the same
// "Preset" root, so they can differ only by what the state wrote.
std::string Save(const CModelState& state)
{
  Serialization::CXmlDataObject document("Preset");
  KORVA_FUZZ_CHECK(state.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string saved(text);
  delete[] text;
  return saved;
}

// Order is by strcmp, byte by byte, and only a descending pair is refused: "a", "a", "b" passes,
// "b", "a" does not. The loop starts at 1, so an empty list or a single entry passes.
template <class List>
bool IsSortedAndBounded(const List& list)
{
  if (list.size() > static_cast<std::size_t>(CModelState::kMaxListEntries))
    return false;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (std::strcmp(list[i - 1].GetName().GetString(), list[i].GetName().GetString()) > 0)
      return false;
  return true;
}

// The state handed in counts as depth 0, so kMaxNesting levels may lie below it and one more
// fails. The depth is tested before the lists, which also bounds this recursion.
bool IsWellFormed(const CModelState& state, int depth = 0)
{
  if (depth > CModelState::kMaxNesting)
    return false;
  bool formed = IsSortedAndBounded(state.GetParams()) && IsSortedAndBounded(state.GetCurves()) &&
                IsSortedAndBounded(state.GetSurfaces()) && IsSortedAndBounded(state.GetStrings()) &&
                IsSortedAndBounded(state.GetProperties()) && IsSortedAndBounded(state.GetCollectionCounts()) &&
                IsSortedAndBounded(state.GetGroups()) && IsSortedAndBounded(state.GetMeta());
  for (const auto& entry : state.GetCollectionCounts())
    formed = formed && entry.GetValue() >= 0 && entry.GetValue() <= CModelState::kMaxCollectionCount;
  // Groups and metadata hold whole states, so a metadata block inside a group counts as two
  // levels. Once formed is false the && skips further descent.
  for (const auto* nested : {&state.GetGroups(), &state.GetMeta()})
    for (const auto& entry : *nested)
      formed = formed && IsWellFormed(entry.GetValue(), depth + 1);
  return formed;
}

// A collection whose count is only a number.
class CCountCollection : public virtual DataModel::ICollection
{
public:
  int GetCount() const override { return m_count; }
  // The number is stored as given, neither clamped nor announced through the events, so a count
  // out of bounds stays visible to the check after the restore.
  void SetCount(int count) override { m_count = count; }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int) override { return nullptr; }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return nullptr; }

private:
  int m_count = 0;
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// One object of each kind under short names the corpus uses, a group of two
// of them and a parameter with a lock.
struct SModel
{
  // The group is filled last because it takes its "a" and "s" from the dictionary: both names lead
  // to the same two objects, not to copies.
  SModel()
  {
    const DataModel::CDynamicObjectBuilder builder(&DataModel::CDataModelPersistencyPolicy::GetInstance());
    locked.GetWritableInfo().AttachMetadata(&lockMetadata, false);
    lockMetadata.AddLockedParam(false);
    objects.AddObject("a", builder.CreateForParam(a, false), true);
    objects.AddObject("b", builder.CreateForParam(b, false), true);
    objects.AddObject("locked", builder.CreateForParam(locked, false), true);
    objects.AddObject("s", builder.CreateForString(s, false), true);
    objects.AddObject("c", builder.CreateForCurve(c, false), true);
    objects.AddObject("f", builder.CreateForSurface(f, false), true);
    objects.AddObject("p", builder.CreateForCustomProperty(p, false), true);
    objects.AddObject("rows", builder.CreateForCollection(rows, false), true);
    group.AddObject("a", objects.GetObject("a"));
    group.AddObject("s", objects.GetObject("s"));
    objects.AddObject("g", builder.CreateForObjectsGroup(group, false), true);
  }
  // The group refers to entries of the dictionary, so it lets go of them before the dictionary is
  // cleared.
  ~SModel()
  {
    group.RemoveObject("a");
    group.RemoveObject("s");
    objects.Clear();
  }

  // Members are destroyed in reverse order: objects goes first, before the values it publishes,
  // and lockMetadata last, after the parameter it is attached to.
  DataModel::Objects::CMTSharedMetadata lockMetadata;
  DataModel::Objects::CCaptureParam a, b, locked;
  DataModel::Objects::CCaptureString s;
  DataModel::Objects::CCaptureCurve c;
  DataModel::Objects::CCaptureSurface f;
  DataModel::Objects::CCaptureCustomProperty p;
  CCountCollection rows;
  DataModel::CObjectsGroup group;
  AppEngine::CAppObjectsDictionary objects;
};

// The incremental view is a temporary that lasts only for the call.
bool Read(CModelState& state, const Serialization::IReadDataStream& stream, bool incremental)
{
  if (incremental)
    return state.DeSerializeFrom(Korva::Testing::CIncrementalStreamView(stream));
  return state.DeSerializeFrom(stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  // Bit 0 picks binary, bit 1 incremental, and the other bits are ignored. A corpus file starting
  // with the character '2' (0x32) is therefore an incremental XML document.
  const bool binary = (data[0] & 1) != 0;
  const bool incremental = (data[0] & 2) != 0;
  CModelState state;
  bool read = false;
  if (binary)
  {
    Serialization::CMemDataObject object;
    uint64_t consumed = size - 1;
    if (!object.ReadBinary(data + 1, consumed))
      return 0;
    read = Read(state, object, incremental);
  }
  else
  {
    Serialization::CXmlDataObject document("Preset");
    if (!document.LoadFromString(reinterpret_cast<const char*>(data + 1), size - 1))
      return 0;
    read = Read(state, document, incremental);
  }
  // An incremental read has to succeed whatever the document holds; only a complete one may be
  // refused.
  KORVA_FUZZ_CHECK(!incremental || read);
  // A refused state goes through this check and the restore too, since a failed read may leave it
  // partly filled.
  KORVA_FUZZ_CHECK(IsWellFormed(state));
  {
    SModel model;
    state.Restore(model.objects);
    KORVA_FUZZ_CHECK(model.rows.GetCount() >= 0 && model.rows.GetCount() <= CModelState::kMaxCollectionCount);
  }
  if (!read)
    return 0;

  const std::string saved = Save(state);
  Serialization::CXmlDataObject reloaded("Preset");
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  // The second read is always complete, even if the first was incremental. Two saves are compared,
  // never the input, whose layout and entry order may differ from what a save writes.
  CModelState fresh;
  KORVA_FUZZ_CHECK(fresh.DeSerializeFrom(reloaded));
  KORVA_FUZZ_CHECK(Save(fresh) == saved);
  return 0;
}
