// The sub-objects that make an object's description, range, text, capture
// state, reset and change event reachable by identifier: "<id>.default",
// "<id>.capturing", ... Each reads its source live; only its own description
// is a copy made here.

#include "Korva/AppEngine/SkinModel/CSkinModel.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/CoreUtilities/CEventProviderMux.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamToStringLink.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include <cstring>
#include <limits>
#include <vector>
#include <type_traits>

namespace Korva::AppEngine {
namespace {
using DataModel::IConstObjectInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

// Wraps one getter of a borrowed Owner as a read-only parameter. TGet is the getter's own return
// type, so it must match the member function passed in: double for a limit, int for a text length,
// bool for a running or capturing state.
template <class Owner, typename TGet>
using TParamReader = DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, TGet>;
// The string counterpart, with the getter type fixed to const char*. Owner must be the class that
// declares the getter, which is why names are read through IConstObjectInfo and units through
// IConstParamInfo.
template <class Owner>
using TStringReader = DataModel::TConstCaptureValueWrapper<Owner, IConstStringInfo, CStringInfo, const char*>;

// Copies the name so that callers can append words such as " Default" to it. A missing name
// becomes an empty string, because building a std::string from a null pointer is undefined; an
// unnamed parameter then yields " Default".
std::string NameOf(const IConstObjectInfo& info)
{
  const char* name = info.GetName();
  return name != nullptr ? name : "";
}

// The wrappers, links and capture helpers take non-const pointers or references even where they
// serve an object that came in as const. This strips the const in one place; the read-only
// sub-objects built on the result are given const getters, so they do not write through it.
template <class T>
T* Writable(const T& object)
{
  return const_cast<T*>(&object);
}

// The text length of a string object, for ".length".
class CStringLength
{
public:
  // Keeps a reference, not a copy of the text, so the string object has to outlive this holder.
  explicit CStringLength(const DataModel::IConstCaptureString& string) : m_string(string) {}
  int GetLength() const
  {
    // Counts the chars before the terminator on each call, so "abc" gives 3 and a character stored
    // in two bytes counts as 2. A null text gives 0 instead of reaching strlen, which must not be
    // passed null.
    const char* text = m_string.GetValue();
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
  }

private:
  const DataModel::IConstCaptureString& m_string;
};

// ".capturing" reads the capture state and owns the event made of the begin
// and end events.
class CCapturingParam : public TParamReader<Core::IConstCapture, bool>
{
public:
  // The base class is initialised before m_mux, so mux.get() is read while the constructor's
  // argument still holds the object. Moving the pointer into m_mux afterwards changes the owner
  // but not the address, so the pointer handed to the base stays good.
  CCapturingParam(Core::IConstCapture& capture, std::unique_ptr<CoreUtilities::CEventProviderMux> mux)
      : TParamReader<Core::IConstCapture, bool>(&capture, &Core::IConstCapture::IsCapturing, mux.get()),
        m_mux(std::move(mux))
  {}

private:
  std::unique_ptr<CoreUtilities::CEventProviderMux> m_mux;
};

// ".ResetValue" of a parameter or a string: the default of its description
// at the time it runs.
template <class T>
class TResetCommand : public Core::ICommand
{
public:
  explicit TResetCommand(T& object) : m_object(object) {}
  void Execute() override { m_object.SetValue(m_object.GetInfo().GetDefault()); }

private:
  // Borrowed: the command is kept inside an action of the model, and the object it resets must
  // still exist whenever that action can run.
  T& m_object;
};

// The function and property kinds name their defaults differently.
template <class T>
class TFunctionResetCommand : public Core::ICommand
{
public:
  explicit TFunctionResetCommand(T& object) : m_object(object) {}
  // The default function is fetched inside Execute, not at construction, so a description changed
  // after the model was built is honoured by the next reset.
  void Execute() override { m_object.SetValue(m_object.GetInfo().GetDefaultFunction()); }

private:
  T& m_object;
};

// A plain class, not a template, since custom properties are the one kind here whose description
// offers GetDefaultValue.
class CPropertyResetCommand : public Core::ICommand
{
public:
  explicit CPropertyResetCommand(DataModel::ICaptureCustomProperty& property) : m_property(property) {}
  void Execute() override { m_property.SetValue(m_property.GetInfo().GetDefaultValue()); }

private:
  DataModel::ICaptureCustomProperty& m_property;
};

// Describes an on/off value as the range 0 to 1 with default 0. Callers assign the result over a
// sub-object's whole description, so anything more specific has to be set after that assignment.
CParamInfo BooleanInfo(const std::string& name)
{
  CParamInfo info(DataModel::Objects::kBoolean);
  info.SetMin(0);
  info.SetMax(1);
  info.SetDefault(0);
  info.SetName(name.c_str());
  return info;
}

// Hands a metadata item back to the metadata that made it: its proxies
// unregister from the items under the metadata's own lock.
class CMetadataItemRelease : public virtual Core::IDestroy
{
public:
  CMetadataItemRelease(Runtime::INamedObjectsFactory& metadata, void* item, const char* interfaceId)
      : m_metadata(metadata), m_item(item), m_interfaceId(interfaceId)
  {}
  // The item goes back under the same interface identifier it was created with, since an untyped
  // pointer says nothing about which interface it stands for.
  ~CMetadataItemRelease() override { m_metadata.ReleaseObject(m_item, m_interfaceId); }

private:
  // The metadata is borrowed, so it must still be alive when the model destroys its owned objects
  // and this release runs.
  Runtime::INamedObjectsFactory& m_metadata;
  void* m_item;
  const char* m_interfaceId;
};
} // namespace

// Enters each named item of the metadata as "<id>.meta.<item>": an item "color" of "gain" becomes
// "gain.meta.color". Having no metadata, no id or no names iterator is not an error and returns
// true. False means that at least one created item could not be added; the remaining items are
// still tried.
bool CSkinModel::AddMetadataObjects(const char* id, Runtime::INamedObjectsFactory* metadata,
                                    const ISkinModelExposure* filter)
{
  if (metadata == nullptr || id == nullptr)
    return true;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
  if (names == nullptr)
    return true;
  // The names are copied and the iterator is released before any item is created, so the loop
  // below depends neither on the iterator's strings nor on a walk still open over the metadata.
  std::vector<std::string> items;
  for (names->Start(); !names->IsDone(); names->Next())
    if (const char* name = names->GetCurrent())
      items.emplace_back(name);
  names.reset();

  bool result = true;
  for (const std::string& item : items)
  {
    const std::string subId = std::string(id) + ".meta." + item;
    if (Hides(filter, subId))
      continue;
    // The first kind the metadata makes the item in. Its release goes to the
    // owned objects before the add, entered or not, so that it comes after
    // the item's own sub-objects at Clear.
    const auto tryKind = [&](const char* interfaceId, auto add) {
      // A null result means the metadata does not offer the item as this interface, and the next
      // kind is tried.
      void* made = metadata->CreateObject(item.c_str(), interfaceId, m_invoker);
      if (made == nullptr)
        return false;
      AddOwnedObject(new CMetadataItemRelease(*metadata, made, interfaceId));
      // The add stands on the left of && so that it runs even after an earlier failure. The lambda
      // then returns true whether or not the add succeeded: the kind was found, so no further kind
      // may be tried for this item, and a refusal shows up only in result.
      result = add(made) && result;
      return true;
    };
    const char* sid = subId.c_str();
    using namespace DataModel;
    // The || chain stops at the first kind that can be made, so its order is a rule: each writable
    // interface comes before its const form, and an item available as both is entered as writable.
    // The interface identifier and the static_cast in each pair must name the same type, because
    // the void pointer carries no type to check. The event provider comes last, as the fallback
    // for items that are none of the value kinds.
    const bool made =
        tryKind(Ids::kICaptureParam,
                [&](void* o) { return AddParam(sid, static_cast<ICaptureParam*>(o), filter, 0); }) ||
        tryKind(Ids::kIConstCaptureParam,
                [&](void* o) { return AddConstParam(sid, static_cast<const IConstCaptureParam*>(o), filter, 0); }) ||
        tryKind(Ids::kICaptureString,
                [&](void* o) { return AddString(sid, static_cast<ICaptureString*>(o), filter, 0); }) ||
        tryKind(Ids::kIConstCaptureString,
                [&](void* o) { return AddConstString(sid, static_cast<const IConstCaptureString*>(o), filter, 0); }) ||
        tryKind(Ids::kICaptureCurve,
                [&](void* o) { return AddCurve(sid, static_cast<ICaptureCurve*>(o), filter, 0); }) ||
        tryKind(Ids::kIConstCaptureCurve,
                [&](void* o) { return AddConstCurve(sid, static_cast<const IConstCaptureCurve*>(o), filter, 0); }) ||
        tryKind(Ids::kICaptureSurface,
                [&](void* o) { return AddSurface(sid, static_cast<ICaptureSurface*>(o), filter, 0); }) ||
        tryKind(
            Ids::kIConstCaptureSurface,
            [&](void* o) { return AddConstSurface(sid, static_cast<const IConstCaptureSurface*>(o), filter, 0); }) ||
        tryKind(Ids::kICaptureCustomProperty,
                [&](void* o) { return AddCustomProperty(sid, static_cast<ICaptureCustomProperty*>(o), filter, 0); }) ||
        tryKind(Ids::kIConstCaptureCustomProperty,
                [&](void* o) {
                  return AddConstCustomProperty(sid, static_cast<const IConstCaptureCustomProperty*>(o), filter, 0);
                }) ||
        tryKind(Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(),
                [&](void* o) { return AddEventProvider(sid, static_cast<Core::IEventProvider*>(o), nullptr, 0); });
    (void)made; // an item of no known kind is skipped
  }
  return result;
}

bool CSkinModel::AddMetadataObjectsOf(const char* id, const IConstObjectInfo& info, const ISkinModelExposure* filter)
{
  // Creating items needs a non-const factory, while the description hands out its metadata as
  // const. A null pointer stays null through the cast and is accepted by AddMetadataObjects as
  // nothing to add.
  auto* metadata = const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetMetadata());
  return AddMetadataObjects(id, metadata, filter);
}

// The common path for a sub-object: check the filter, let create build the dictionary's dynamic
// object around it, then move its ownership to the model. A hidden id counts as success and
// destroys the sub-object at once. False is returned only when the dictionary refuses the entry.
template <class T, class Create>
bool CSkinModel::AddSubObject(const std::string& id, std::unique_ptr<T> subObject, Create create, bool withValueChanged,
                              const ISkinModelExposure* filter)
{
  if (Hides(filter, id))
    return true;
  // The dictionary destroys a refused dynamic object, which borrows the
  // sub-object; the sub-object itself goes with subObject.
  if (!m_objects.AddObject(id.c_str(), create(*subObject), true))
    return false;
  // Ownership is given up only after the dictionary has accepted the entry; until then the
  // unique_ptr frees the sub-object on the early return. The raw pointer is still needed below for
  // the value-changed event.
  T* kept = subObject.release();
  AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(kept));
  // Checked at compile time because the template also serves types without a value-changed event,
  // for which the call would not compile. The outcome of adding the event is ignored, so it cannot
  // turn an entered sub-object into a failure.
  if constexpr (std::is_base_of_v<Core::IValueChangedEventProvider, T>)
    if (withValueChanged)
      (void)AddValueChanged(id.c_str(), *kept, filter);
  return true;
}

// Adds the read-only view of a parameter's description: default, min, max, unit and name, then the
// text form of its value. The values are fetched through getters of the live description, whose
// change event serves as the value-changed event of these five.
bool CSkinModel::AddParamDescriptionObjects(const char* id, const DataModel::IConstCaptureParam& param,
                                            const ISkinModelExposure* filter)
{
  const IConstParamInfo& info = param.GetInfo();
  IConstParamInfo* source = Writable(info);
  Core::IEventProvider* changed = &info.GetChangeEvent();
  const std::string base = NameOf(info);
  const std::string prefix(id);
  const auto constParam = [this](auto& p) { return m_builder.CreateForConstParam(p, false); };
  const auto constString = [this](auto& s) { return m_builder.CreateForConstString(s, false); };
  using CNumber = TParamReader<IConstParamInfo, double>;

  auto byDefault = std::make_unique<CNumber>(source, &IConstParamInfo::GetDefault, changed);
  // CopyFrom comes first because it overwrites the description; the name set after it would
  // otherwise be lost. The range copied from the parameter is the right one for its default.
  byDefault->GetWritableInfo().CopyFrom(info);
  byDefault->GetWritableInfo().SetName((base + " Default").c_str());
  bool result = AddSubObject(prefix + ".default", std::move(byDefault), constParam, true, filter);

  auto byMin = std::make_unique<CNumber>(source, &IConstParamInfo::GetMin, changed);
  byMin->GetWritableInfo().CopyFrom(info);
  byMin->GetWritableInfo().SetName((base + " Min").c_str());
  // Narrows the copied range to a single point. For a parameter from -60 to 12, ".min" is
  // described as -60 to -60 with default -60, and ".max" below as 12 to 12 with default 12.
  byMin->GetWritableInfo().SetMax(info.GetMin());
  byMin->GetWritableInfo().SetDefault(info.GetMin());
  // The call stands before "&& result" here and in the methods below, so a refused sub-object does
  // not keep the later ones from being added, yet the failure is still reported.
  result = AddSubObject(prefix + ".min", std::move(byMin), constParam, true, filter) && result;

  auto byMax = std::make_unique<CNumber>(source, &IConstParamInfo::GetMax, changed);
  byMax->GetWritableInfo().CopyFrom(info);
  byMax->GetWritableInfo().SetName((base + " Max").c_str());
  byMax->GetWritableInfo().SetMin(info.GetMax());
  byMax->GetWritableInfo().SetDefault(info.GetMax());
  result = AddSubObject(prefix + ".max", std::move(byMax), constParam, true, filter) && result;

  auto unit = std::make_unique<TStringReader<IConstParamInfo>>(source, &IConstParamInfo::GetUnit, changed);
  unit->GetWritableInfo().SetName((base + " Unit").c_str());
  unit->GetWritableInfo().SetDefault(info.GetUnit());
  result = AddSubObject(prefix + ".unit", std::move(unit), constString, true, filter) && result;

  // The explicit template argument converts the description to its IConstObjectInfo base, the
  // class whose GetName the reader is given.
  auto name = std::make_unique<TStringReader<IConstObjectInfo>>(Writable<IConstObjectInfo>(info),
                                                                &IConstObjectInfo::GetName, changed);
  name->GetWritableInfo().SetName((base + " Name").c_str());
  name->GetWritableInfo().SetDefault(base.c_str());
  result = AddSubObject(prefix + ".name", std::move(name), constString, true, filter) && result;
  return AddTextValueObject(id, param, filter) && result;
}

// The variant for a parameter whose description may be edited: the same five identifiers, but
// writes go through to the description. It also adds the text value, capturing state, capture
// actions, reset and metadata, so it stands in for AddSubObjects; calling both for one id would
// offer the same identifiers twice.
bool CSkinModel::AddWritableDescriptionObjects(const char* id, DataModel::Objects::CCaptureParam& param,
                                               const ISkinModelExposure* filter)
{
  using DataModel::Objects::CParamInfo;
  CParamInfo& info = param.GetWritableInfo();
  Core::IEventProvider* changed = &info.GetChangeEvent();
  const std::string base = NameOf(info);
  const std::string prefix(id);
  const auto writableParam = [this](auto& p) { return m_builder.CreateForParam(p, false); };
  const auto writableString = [this](auto& s) { return m_builder.CreateForString(s, false); };
  using CNumber = DataModel::TCaptureValueWrapper<CParamInfo, IConstParamInfo, CParamInfo, double, double>;
  using CText = DataModel::TCaptureValueWrapper<CParamInfo, IConstStringInfo, CStringInfo, const char*, const char*>;
  using CName =
      DataModel::TCaptureValueWrapper<DataModel::CObjectInfo, IConstStringInfo, CStringInfo, const char*, const char*>;
  // The lower bound is written as -kLargest because numeric_limits<double>::min() is the smallest
  // positive normal value, not the most negative one.
  constexpr double kLargest = std::numeric_limits<double>::max();

  // Writes change the parameter's own description, whose change event is
  // then the value-changed event of all five.
  struct SNumber
  {
    const char* suffix;
    const char* word;
    double (CParamInfo::*get)() const;
    void (CParamInfo::*set)(double);
  };
  bool result = true;
  for (const SNumber& number : {SNumber{".default", " Default", &CParamInfo::GetDefault, &CParamInfo::SetDefault},
                                SNumber{".min", " Min", &CParamInfo::GetMin, &CParamInfo::SetMin},
                                SNumber{".max", " Max", &CParamInfo::GetMax, &CParamInfo::SetMax}})
  {
    // Getter and setter both act on info itself, so a value written to ".max" becomes the
    // parameter's maximum, and its change event tells the readers of the sub-object.
    auto sub = std::make_unique<CNumber>(&info, number.get, number.set, changed);
    CParamInfo& own = sub->GetWritableInfo();
    own.CopyFrom(static_cast<const IConstParamInfo&>(info));
    own.SetName((base + number.word).c_str());
    // The copied range is replaced by the full finite range of double. With a parameter from 0 to
    // 10, a ".max" still described as 0 to 10 would leave no room to raise the limit to 20.
    own.SetMin(-kLargest);
    own.SetMax(kLargest);
    // Uses the limit's value at build time, so resetting to this default means going back to what
    // the description held when the model was made.
    own.SetDefault((info.*number.get)());
    result = AddSubObject(prefix + number.suffix, std::move(sub), writableParam, true, filter) && result;
  }

  auto unit = std::make_unique<CText>(&info, &CParamInfo::GetUnit, &CParamInfo::SetUnit, changed);
  unit->GetWritableInfo().SetName((base + " Unit").c_str());
  unit->GetWritableInfo().SetDefault(info.GetUnit());
  result = AddSubObject(prefix + ".unit", std::move(unit), writableString, true, filter) && result;

  // The name accessors belong to CObjectInfo, so the pointer is converted to that base to match
  // the member functions; the unit above uses CParamInfo directly.
  auto name = std::make_unique<CName>(static_cast<DataModel::CObjectInfo*>(&info), &DataModel::CObjectInfo::GetName,
                                      &DataModel::CObjectInfo::SetName, changed);
  name->GetWritableInfo().SetName((base + " Name").c_str());
  name->GetWritableInfo().SetDefault(base.c_str());
  result = AddSubObject(prefix + ".name", std::move(name), writableString, true, filter) && result;

  result = AddTextValueObject(id, param, filter) && result;
  result = AddCapturingObject(id, param, filter) && result;
  result = AddCaptureActions(id, param, filter) && result;
  result = AddResetAction(id, new TResetCommand<DataModel::ICaptureParam>(param), filter) && result;
  return AddMetadataObjectsOf(id, info, filter) && result;
}

// Unlike the other sub-objects this is a stored string, not a reader: a link writes the
// parameter's formatted value into it. The dictionary gets a read-only object, so the link is its
// writer. The string also gets sub-objects of its own, such as "<id>.text_value.length"; the
// string catalogue adds no text value, so this does not recurse.
bool CSkinModel::AddTextValueObject(const char* id, const DataModel::IConstCaptureParam& param,
                                    const ISkinModelExposure* filter)
{
  const std::string subId = std::string(id) + ".text_value";
  if (Hides(filter, subId))
    return true;
  auto text = std::make_unique<DataModel::Objects::CCaptureString>();
  text->GetWritableInfo().SetName((NameOf(param.GetInfo()) + " Value").c_str());
  if (!m_objects.AddObject(subId.c_str(), m_builder.CreateForConstString(*text, false), true))
    return false;
  // Handed to the model before the link is created, because the link keeps a plain pointer to the
  // string.
  DataModel::Objects::CCaptureString* kept = text.release();
  AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(kept));
  // The stored string's own sub-objects are extras: they do not count.
  (void)AddValueChanged(subId.c_str(), *kept, filter);
  (void)AddSubObjects(subId.c_str(), static_cast<const DataModel::IConstCaptureString&>(*kept), filter);
  // The link runs while the model is active, as every pausable does.
  auto* link = new DataModel::Objects::CCaptureParamToStringLink(Writable(param), kept, m_invoker);
  // The content template is set before the link is enabled, so the link does not start out with
  // other content.
  link->GetConverter().SetContent("{text_value}");
  link->SetEnabled(true);
  AddPausable(link, 1);
  return true;
}

// Adds ".length" and ".default" of a string. They follow different events: the length changes with
// the string's value, the default with its description.
bool CSkinModel::AddStringObjects(const char* id, const DataModel::IConstCaptureString& string,
                                  const ISkinModelExposure* filter)
{
  const IConstStringInfo& info = string.GetInfo();
  const std::string base = NameOf(info);
  const std::string prefix(id);

  // The holder is the model's whatever becomes of ".length".
  auto* length = new CStringLength(string);
  // The reader made next borrows this holder, so it is registered as owned first. If ".length" is
  // hidden or refused, the holder simply stays with the model.
  AddOwnedObject(new CoreUtilities::TDestroyAdapter<CStringLength>(length));
  auto lengthParam = std::make_unique<TParamReader<CStringLength, int>>(length, &CStringLength::GetLength,
                                                                        &Writable(string)->GetValueChangedEvent());
  CParamInfo& lengthInfo = lengthParam->GetWritableInfo();
  // The getter returns an int, but the parameter is described as a real number with a lower limit
  // of 0, matching the 0 that GetLength gives for a null text.
  lengthInfo.SetType(DataModel::Objects::kReal);
  lengthInfo.SetMin(0);
  lengthInfo.SetMax(1e16);
  lengthInfo.SetDefault(0);
  lengthInfo.SetName((base + " Length").c_str());
  bool result = AddSubObject(
      prefix + ".length", std::move(lengthParam), [this](auto& p) { return m_builder.CreateForConstParam(p, false); },
      true, filter);

  auto byDefault = std::make_unique<TStringReader<IConstStringInfo>>(Writable(info), &IConstStringInfo::GetDefault,
                                                                     &info.GetChangeEvent());
  byDefault->GetWritableInfo().SetName((base + " Default").c_str());
  byDefault->GetWritableInfo().SetDefault(info.GetDefault());
  result = AddSubObject(
               prefix + ".default", std::move(byDefault),
               [this](auto& s) { return m_builder.CreateForConstString(s, false); }, true, filter) &&
           result;
  return result;
}

// Needs nothing but the capture interface, so every kind of object in the catalogue can share it.
// As that interface is all it gets, the name is made from the identifier: "gain" gives "gain
// Capturing".
bool CSkinModel::AddCapturingObject(const char* id, Core::IConstCapture& capture, const ISkinModelExposure* filter)
{
  const std::string subId = std::string(id) + ".capturing";
  if (Hides(filter, subId))
    return true;
  // The state flips both when a capture begins and when it ends, so the two events are joined into
  // one; listening to just one of them would miss half of the changes.
  auto mux =
      std::make_unique<CoreUtilities::CEventProviderMux>(capture.GetBeginCaptureEvent(), capture.GetEndCaptureEvent());
  auto capturing = std::make_unique<CCapturingParam>(capture, std::move(mux));
  capturing->GetWritableInfo() = BooleanInfo(std::string(id) + " Capturing");
  return AddSubObject(
      subId, std::move(capturing), [this](auto& p) { return m_builder.CreateForConstParam(p, false); }, true, filter);
}

// Adds ".BeginCapture" and ".EndCapture" as separate actions that call straight into the borrowed
// capture. False is passed for the value-changed event, since an action has no value to follow.
// One being refused does not stop the other.
bool CSkinModel::AddCaptureActions(const char* id, Core::ICapture& capture, const ISkinModelExposure* filter)
{
  const auto asAction = [this](DataModel::Objects::CAction& a) { return m_builder.CreateForAction(a, false); };
  auto begin = std::make_unique<DataModel::Objects::CAction>(
      new Core::TCommand<Core::ICapture>(&capture, &Core::ICapture::BeginCapture), true);
  begin->GetWritableInfo().SetName("Begin Capture");
  bool result = AddSubObject(std::string(id) + ".BeginCapture", std::move(begin), asAction, false, filter);
  auto end = std::make_unique<DataModel::Objects::CAction>(
      new Core::TCommand<Core::ICapture>(&capture, &Core::ICapture::EndCapture), true);
  end->GetWritableInfo().SetName("End Capture");
  result = AddSubObject(std::string(id) + ".EndCapture", std::move(end), asAction, false, filter) && result;
  return result;
}

// Callers pass a newly made command and keep no pointer to it; it goes into the action at once,
// before the filter is consulted in AddSubObject.
bool CSkinModel::AddResetAction(const char* id, Core::ICommand* reset, const ISkinModelExposure* filter)
{
  auto action = std::make_unique<DataModel::Objects::CAction>(reset, true);
  action->GetWritableInfo().SetName("Reset");
  action->GetWritableInfo().SetDescription("Reset To Default Value");
  return AddSubObject(
      std::string(id) + ".ResetValue", std::move(action),
      [this](DataModel::Objects::CAction& a) { return m_builder.CreateForAction(a, false); }, false, filter);
}

bool CSkinModel::AddActionObjects(const char* id, DataModel::Objects::IConstAction& action,
                                  const ISkinModelExposure* filter)
{
  const IConstObjectInfo& info = action.GetInfo();
  const std::string base = NameOf(info);
  auto running = std::make_unique<TParamReader<DataModel::Objects::IConstAction, bool>>(
      &action, &DataModel::Objects::IConstAction::IsRunning, &action.GetRunningEvent());
  running->GetWritableInfo() = BooleanInfo(base + " Running");
  // Set after the assignment above, which replaces the whole description. It gives the range 0 to
  // 1 readable words: 0 is "stopped" and 1 is "running".
  running->GetWritableInfo().SetValueToText(new DataModel::Objects::CEnumToText("stopped;running", 0, false), true);
  bool result = AddSubObject(
      std::string(id) + ".running", std::move(running),
      [this](auto& p) { return m_builder.CreateForConstParam(p, false); }, true, filter);
  auto name = std::make_unique<TStringReader<IConstObjectInfo>>(Writable(info), &IConstObjectInfo::GetName,
                                                                &info.GetChangeEvent());
  name->GetWritableInfo().SetName((base + " Name").c_str());
  name->GetWritableInfo().SetDefault(base.c_str());
  result = AddSubObject(
               std::string(id) + ".name", std::move(name),
               [this](auto& s) { return m_builder.CreateForConstString(s, false); }, true, filter) &&
           result;
  return AddMetadataObjectsOf(id, info, filter) && result;
}

// The catalogue, kind by kind.
bool CSkinModel::AddSubObjects(const char* id, const DataModel::IConstCaptureParam& param,
                               const ISkinModelExposure* filter)
{
  bool result = AddParamDescriptionObjects(id, param, filter);
  // AddCapturingObject takes a non-const reference although it only reads the state and the two
  // events, hence Writable.
  result = AddCapturingObject(id, *Writable(param), filter) && result;
  return AddMetadataObjectsOf(id, param.GetInfo(), filter) && result;
}

// A writable parameter gets everything the const form gets, plus the capture actions and reset.
// Its description objects remain read-only here; AddWritableDescriptionObjects is the path that
// makes them editable.
bool CSkinModel::AddSubObjects(const char* id, DataModel::ICaptureParam& param, const ISkinModelExposure* filter)
{
  // The cast selects the const overload. Without it the call would resolve to this same method and
  // recurse without end.
  bool result = AddSubObjects(id, static_cast<const DataModel::IConstCaptureParam&>(param), filter);
  result = AddCaptureActions(id, param, filter) && result;
  return AddResetAction(id, new TResetCommand<DataModel::ICaptureParam>(param), filter) && result;
}

bool CSkinModel::AddSubObjects(const char* id, const DataModel::IConstCaptureString& string,
                               const ISkinModelExposure* filter)
{
  bool result = AddStringObjects(id, string, filter);
  result = AddCapturingObject(id, *Writable(string), filter) && result;
  return AddMetadataObjectsOf(id, string.GetInfo(), filter) && result;
}

bool CSkinModel::AddSubObjects(const char* id, DataModel::ICaptureString& string, const ISkinModelExposure* filter)
{
  // As for parameters, the cast to the const interface is what keeps this from calling itself.
  bool result = AddSubObjects(id, static_cast<const DataModel::IConstCaptureString&>(string), filter);
  result = AddCaptureActions(id, string, filter) && result;
  return AddResetAction(id, new TResetCommand<DataModel::ICaptureString>(string), filter) && result;
}

// Curves, like surfaces and custom properties, get no default, limit or name sub-objects: only the
// capturing state and the metadata items, and in writable form the capture actions and reset.
bool CSkinModel::AddSubObjects(const char* id, const DataModel::IConstCaptureCurve& curve,
                               const ISkinModelExposure* filter)
{
  const bool result = AddCapturingObject(id, *Writable(curve), filter);
  return AddMetadataObjectsOf(id, curve.GetInfo(), filter) && result;
}

// Repeats the two steps of the const overload instead of calling it, so a step added there has to
// be added here as well. The same holds for surfaces and custom properties.
bool CSkinModel::AddSubObjects(const char* id, DataModel::ICaptureCurve& curve, const ISkinModelExposure* filter)
{
  bool result = AddCapturingObject(id, curve, filter);
  result = AddMetadataObjectsOf(id, curve.GetInfo(), filter) && result;
  result = AddCaptureActions(id, curve, filter) && result;
  return AddResetAction(id, new TFunctionResetCommand<DataModel::ICaptureCurve>(curve), filter) && result;
}

bool CSkinModel::AddSubObjects(const char* id, const DataModel::IConstCaptureSurface& surface,
                               const ISkinModelExposure* filter)
{
  const bool result = AddCapturingObject(id, *Writable(surface), filter);
  return AddMetadataObjectsOf(id, surface.GetInfo(), filter) && result;
}

bool CSkinModel::AddSubObjects(const char* id, DataModel::ICaptureSurface& surface, const ISkinModelExposure* filter)
{
  bool result = AddCapturingObject(id, surface, filter);
  result = AddMetadataObjectsOf(id, surface.GetInfo(), filter) && result;
  result = AddCaptureActions(id, surface, filter) && result;
  // Surfaces share the curve's command template because both descriptions offer
  // GetDefaultFunction.
  return AddResetAction(id, new TFunctionResetCommand<DataModel::ICaptureSurface>(surface), filter) && result;
}

bool CSkinModel::AddSubObjects(const char* id, const DataModel::IConstCaptureCustomProperty& property,
                               const ISkinModelExposure* filter)
{
  const bool result = AddCapturingObject(id, *Writable(property), filter);
  return AddMetadataObjectsOf(id, property.GetInfo(), filter) && result;
}

// The same sequence as for curves and surfaces, but with the property's own reset command, since
// its default is read through GetDefaultValue.
bool CSkinModel::AddSubObjects(const char* id, DataModel::ICaptureCustomProperty& property,
                               const ISkinModelExposure* filter)
{
  bool result = AddCapturingObject(id, property, filter);
  result = AddMetadataObjectsOf(id, property.GetInfo(), filter) && result;
  result = AddCaptureActions(id, property, filter) && result;
  return AddResetAction(id, new CPropertyResetCommand(property), filter) && result;
}
} // namespace Korva::AppEngine
