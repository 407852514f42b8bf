#pragma once

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/Serialization/Serializers/TSerializableNamedTypedPointer.h"
#include "Korva/Serialization/Serializers/TSerializableNamedValue.h"

#include <vector>

namespace Korva::DataModel {
class IDataModelPersistencyPolicy;
} // namespace Korva::DataModel

namespace Korva::DataModel::Objects {
class ICustomPropertyInitFactory;
} // namespace Korva::DataModel::Objects

namespace Korva::Runtime {
class IClonableNamedObjectsFactory;
class IConstDynamicObjectsDictionary;
class IDynamicObjectsDictionary;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
// The saved state of the persistent objects of one model, by object name:
// the values of its parameters, curves, surfaces, strings and custom
// properties, the counts of its collections ("<name>.count"), the contents
// of its object groups and the saved metadata of its objects ("<name>.meta"),
// the last two as nested states. Presets, the host's plug-in state, the
// editor's state and undo steps carry it.
//
// Capture fills it from a dictionary of objects and Restore applies it to
// one, object by object as the shared persistency policy lets them, with the
// context (ApplicativeContext, Incremental) of the capture or of the stream
// it was read from. A complete state resets what it does not name to its
// default; an incremental one leaves it alone.
//
// Saved form: "version" (5), then, for each list that is not empty, the list
// object "params" (entry prefix "p"), "curves" ("c"), "surfaces" ("s"),
// "strings" ("s"), "collectionCounts" ("c"), "properties" ("p"), "groups"
// ("g") and "meta" ("m"): prefix + "Count" and one entry object per index,
// each holding the string "name" and the "value". Lists are sorted by name
// after every capture and read.
//
// No lock: one thread at a time. Copies share their function and property
// value objects through plain reference counts, so a state and its copies
// stay on one thread.
class CModelState : public virtual Serialization::ISerializable
{
public:
  static constexpr int kFormVersion = 5;
  // Bounds on what a read takes from outside data (presets, clipboard data,
  // host chunks), before anything is sized by it: a skin model has some
  // thousands of objects, and nested states are groups within groups and
  // metadata of metadata, a few levels deep.
  static constexpr int kMaxListEntries = 100000;
  static constexpr int kMaxCollectionCount = 100000;
  static constexpr int kMaxNesting = 16;

  using CParamEntry = Serialization::TSerializableNamedValue<double>;
  using CCurveEntry = Serialization::TSerializableNamedTypedPointer<Math::IFunction>;
  using CSurfaceEntry = Serialization::TSerializableNamedTypedPointer<Math::IBinaryFunction>;
  using CStringEntry = Serialization::TSerializableNamedValue<char*>;
  using CPropertyEntry = Serialization::TSerializableNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;
  using CCountEntry = Serialization::TSerializableNamedValue<int>;
  using CStateEntry = Serialization::TSerializableNamedValue<CModelState>;
  template <class Entry>
  using TList = std::vector<Entry>;

  // factory (not owned, may be null) gives the initializers of the custom
  // property values the state restores.
  explicit CModelState(DataModel::Objects::ICustomPropertyInitFactory* factory = nullptr);
  // Deep: nested states are copied, function and property value objects
  // shared.
  CModelState(const CModelState& other);
  CModelState(CModelState&& other) noexcept;
  CModelState& operator=(const CModelState& other);
  CModelState& operator=(CModelState&& other) noexcept;
  ~CModelState() override;

  // Empties the lists and the context, both flags false; the factory stays.
  void Clear();
  // Gives every custom property entry, nested states included, a new
  // initializer of factory (none for null); answers the previous factory.
  // Setting the current factory changes nothing.
  DataModel::Objects::ICustomPropertyInitFactory*
  SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory);
  DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const { return m_factory; }

  // False when a write failed; the other lists are still written.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads the lists the version names (all of them from an incremental
  // stream) into the existing lists: in a complete stream a missing list,
  // and one the version did not know, is emptied. False when a list failed to read, when a list or nesting bound
  // was passed, or when a collection count is out of range (those entries
  // are dropped); an incremental read never fails.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Starts from an empty state and takes every persistent object of
  // objects, as the policy lets it in context (copied, may be null).
  void Capture(const Runtime::IConstDynamicObjectsDictionary& objects, const Containers::IConstNamedAttributes* context);
  // Applies the state to objects: collection counts, metadata, groups, then
  // (complete states only) the defaults of what the state does not name,
  // then parameters, curves, surfaces, strings and custom properties.
  // Entries without a matching object of their kind are skipped and kept.
  void Restore(const Runtime::IConstDynamicObjectsDictionary& objects);

  // The metadata items to save (or load), as proxies owned by dictionary;
  // true when at least one was added.
  static bool CollectMetadataForSave(const Runtime::IClonableNamedObjectsFactory& metadata,
                                     Runtime::IDynamicObjectsDictionary& dictionary,
                                     const Containers::IConstNamedAttributes* context,
                                     const DataModel::IDataModelPersistencyPolicy& policy);
  static bool CollectMetadataForLoad(const Runtime::IClonableNamedObjectsFactory& metadata,
                                     Runtime::IDynamicObjectsDictionary& dictionary,
                                     const Containers::IConstNamedAttributes* context,
                                     const DataModel::IDataModelPersistencyPolicy& policy);

  const TList<CParamEntry>& GetParams() const { return m_params; }
  TList<CParamEntry>& GetParams() { return m_params; }
  const TList<CCurveEntry>& GetCurves() const { return m_curves; }
  TList<CCurveEntry>& GetCurves() { return m_curves; }
  const TList<CSurfaceEntry>& GetSurfaces() const { return m_surfaces; }
  TList<CSurfaceEntry>& GetSurfaces() { return m_surfaces; }
  const TList<CStringEntry>& GetStrings() const { return m_strings; }
  TList<CStringEntry>& GetStrings() { return m_strings; }
  const TList<CPropertyEntry>& GetProperties() const { return m_properties; }
  TList<CPropertyEntry>& GetProperties() { return m_properties; }
  const TList<CCountEntry>& GetCollectionCounts() const { return m_collectionCounts; }
  TList<CCountEntry>& GetCollectionCounts() { return m_collectionCounts; }
  const TList<CStateEntry>& GetGroups() const { return m_groups; }
  TList<CStateEntry>& GetGroups() { return m_groups; }
  const TList<CStateEntry>& GetMeta() const { return m_meta; }
  TList<CStateEntry>& GetMeta() { return m_meta; }
  const Containers::CNamedAttributes& GetContext() const { return m_context; }
  bool IsFactoryApplied() const { return m_factoryApplied; }
  bool IsIncremental() const { return m_incremental; }

  // Sorts every list by name (strcmp order, stable).
  void SortLists();

private:
  bool ReadLists(const Serialization::IReadDataStream& stream, int version);
  // Drops the collection counts no collection may take; true when none was.
  bool DropInvalidCounts();

  TList<CParamEntry> m_params;
  TList<CCurveEntry> m_curves;
  TList<CSurfaceEntry> m_surfaces;
  TList<CStringEntry> m_strings;
  TList<CPropertyEntry> m_properties;
  TList<CCountEntry> m_collectionCounts;
  TList<CStateEntry> m_groups;
  TList<CStateEntry> m_meta;
  Containers::CNamedAttributes m_context;
  DataModel::Objects::ICustomPropertyInitFactory* m_factory; // not owned
  bool m_factoryApplied = false;
  bool m_incremental = false;
};
} // namespace Korva::AppEngine
