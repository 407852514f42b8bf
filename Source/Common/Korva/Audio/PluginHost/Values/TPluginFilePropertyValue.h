#pragma once

#include "Korva/Audio/PluginHost/Loaders/CPluginPathCache.h"
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/Audio/PluginHost/Values/IPluginEditorScaling.h"
#include "Korva/Audio/PluginHost/Values/IRelocatablePluginValue.h"
#include "Korva/Audio/PluginHost/Values/PluginReferences.h"
#include "Korva/Audio/PluginHost/Values/TPluginPropertyValue.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "Korva/System/Files/CPathList.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {

// A cell's plug-in that lives in a file of a hosted format (VST2, VST3): one
// plug-in (by its id) of one file. It opens the plug-in, keeps its state
// across saving, reading, moving and failing, and writes itself into the
// document with the file's path relative to the format's folders.
//
// A plug-in that cannot be opened leaves the value holding its path, id,
// name and state: the document is written back unchanged, the cell shows
// why (GetLoadError) and a document that named it adds it to the missing
// plug-ins report. A file the document names that is no longer there is
// looked for in the path cache, then in the folders. A document-given path
// loads only from the folders or the scan records.
//
// TFormat holds what the format does its own way, all static:
//   Adapter, StateRecord, PluginId    the held adapter, the state record
//                                     kept while none is held, the id
//   kType, kFolderKind                "type" written; the folders' name in
//                                     load errors
//   kSearchesWhenOnlyReading          a document read without loading looks
//                                     for a lost file as well
//   kKeepsPresentFileOutsideFolders   a file that is there is the one meant,
//                                     inside the folders or not
//   kNeedsStoredId                    a full read fails without "pluginID"
//   kPlaysFirstBlockWhenSetUp         a plug-in it opens plays its first
//                                     block where it is set up, and the
//                                     memory it mapped is made resident
//                                     there (see NoteFirstBlockDue)
//   NoId(), IdText(id), WriteId(stream, id), ReadId(stream, id): the id,
//     as "pluginID" (ReadId: true when the key is there; id changes only
//     to a valid one)
//   Open(path, id, error)             the adapter, or null and why
//   IdOfOpened(opened, requested, current): the id the value refers to
//     after asking for requested (opened may be null)
//   FromStoredPath(text, folders), IsScanned(path), PathCache(),
//   FindMoved(path, id, folders)      the format's files
//
// TDerived adds the class id and supplies the folders (GetFolders).
//
// Threads: the model's thread.
template <class TDerived, class TFormat>
class TPluginFilePropertyValue : public TPluginPropertyValue<TDerived>,
                                 public virtual IRelocatablePluginValue,
                                 public virtual IPluginEditorScaling
{
public:
  // Answers IRelocatablePluginValue and IPluginEditorScaling besides the
  // base's interfaces.
  const void* GetInterface(const char* interfaceId) const override
  {
    if (IsInterface<IRelocatablePluginValue>(interfaceId))
      return static_cast<const IRelocatablePluginValue*>(this);
    if (IsInterface<IPluginEditorScaling>(interfaceId))
      return static_cast<const IPluginEditorScaling*>(this);
    return TPluginPropertyValue<TDerived>::GetInterface(interfaceId);
  }
  void* GetInterface(const char* interfaceId) override
  {
    if (IsInterface<IRelocatablePluginValue>(interfaceId))
      return static_cast<IRelocatablePluginValue*>(this);
    if (IsInterface<IPluginEditorScaling>(interfaceId))
      return static_cast<IPluginEditorScaling*>(this);
    return TPluginPropertyValue<TDerived>::GetInterface(interfaceId);
  }
  bool RelocateTo(const char* path) override { return path != nullptr && Relocate(path); }
  const char* GetFormatKind() const override { return TFormat::kFolderKind; }

  using Adapter = typename TFormat::Adapter;
  using StateRecord = typename TFormat::StateRecord;
  using PluginId = typename TFormat::PluginId;

  const char* GetPluginName() const override;
  const char* GetPluginId() const override;
  const char* GetPluginPath() const override { return m_path.c_str(); }
  void ReloadPlugin() override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetAutoScaleEditor(bool autoScale) override { m_autoScaleEditor = autoScale; }
  bool IsAutoScaleEditor() const override { return m_autoScaleEditor; }

  // Opens the plug-in and holds it; true when a plug-in is held afterwards.
  // Without success the value keeps path, id and state.
  bool OpenPlugin(const std::string& path, const PluginId& id);
  // Refers to a plug-in without opening it (the scanner's lists).
  void Describe(const std::string& path, const PluginId& id, const std::string& name);
  // The user points the value at another file: true when the current
  // plug-in opened from it (then the value refers to it); otherwise nothing
  // changes.
  bool Relocate(const std::string& path);

  bool HasStateData() const { return m_state.has_value(); }
  const std::string& GetLoadError() const { return m_loadError; }
  // The held plug-in's adapter (inside an oversampling wrapper or not).
  Adapter* GetAdapter() const;

protected:
  TPluginFilePropertyValue() : m_id(TFormat::NoId()) {}
  TPluginFilePropertyValue(const TPluginFilePropertyValue&) = default;
  ~TPluginFilePropertyValue() override = default;

  const PluginId& GetReferencedId() const { return m_id; }
  // The folders the stored paths are relative to, as they are now.
  virtual System::CPathList GetFolders() const = 0;

private:
  // Compared in place: the grid asks a new cell value for its interfaces in
  // the block that installs it, where nothing may allocate.
  template <class TInterface>
  static bool IsInterface(const char* interfaceId)
  {
    return interfaceId != nullptr && std::strcmp(interfaceId, TInterface::GetInterfaceId()) == 0;
  }
  // Held adapter or none: the plug-in (and its state) given to the base.
  void AttachAdapter(std::unique_ptr<Adapter> adapter, const std::string& path, const PluginId& id);
  // Whether a document may make the value load from path.
  bool IsAllowedDocumentPath(const std::string& path, const System::CPathList& folders) const;
  // The lost path found again (cache, then search), or the path as it was.
  std::string Relocated(const std::string& path, const PluginId& id, const System::CPathList& folders) const;
  // A file named by a document: found again when lost, then opened (when
  // loading and allowed) or only recorded with its state.
  void TakeDocumentFile(const std::string& path, const PluginId& id, bool loading, const System::CPathList& folders);
  std::string StateKey() const { return "plugin" + TFormat::IdText(m_id); }
  bool ReadSavedState(const Serialization::IReadDataStream& stream);

  std::string m_path;
  std::string m_pluginName;
  PluginId m_id;
  std::optional<StateRecord> m_state;
  bool m_autoScaleEditor = false;
  std::string m_loadError;
  // Why the last open or document path gave no plug-in, for the message
  // log's line.
  std::string m_loadProblem = "its plug-in did not open";
  // The texts GetPluginId and GetPluginName hand out (each its own, so one
  // call does not change what the other gave).
  mutable std::string m_idText;
  mutable std::string m_nameText;
};

// The members are defined below for the formats' own sources, which
// instantiate them (explicitly, where the adapter is complete).

template <class TDerived, class TFormat>
typename TFormat::Adapter* TPluginFilePropertyValue<TDerived, TFormat>::GetAdapter() const
{
  return UnwrappedAdapter<Adapter>(this->GetHeldPlugin());
}

template <class TDerived, class TFormat>
const char* TPluginFilePropertyValue<TDerived, TFormat>::GetPluginName() const
{
  return ReferenceName(this->GetHeldPlugin(), m_pluginName, m_path, m_nameText);
}

template <class TDerived, class TFormat>
const char* TPluginFilePropertyValue<TDerived, TFormat>::GetPluginId() const
{
  m_idText = TFormat::IdText(m_id);
  return m_idText.c_str();
}

// ---------------------------------------------------------------------------
// Paths

template <class TDerived, class TFormat>
bool TPluginFilePropertyValue<TDerived, TFormat>::IsAllowedDocumentPath(const std::string& path,
                                                                         const System::CPathList& folders) const
{
  Core::CCharString inside(path.c_str());
  return folders.IndexOf(inside) >= 0 || TFormat::IsScanned(path);
}

template <class TDerived, class TFormat>
std::string TPluginFilePropertyValue<TDerived, TFormat>::Relocated(const std::string& path, const PluginId& id,
                                                                   const System::CPathList& folders) const
{
  if (IsUsablePluginPath(path) && (TFormat::kKeepsPresentFileOutsideFolders || IsAllowedDocumentPath(path, folders)))
    return path;
  CPluginPathCache& cache = TFormat::PathCache();
  std::string cached;
  if (cache.TryGet(path, cached) && IsUsablePluginPath(cached) && IsAllowedDocumentPath(cached, folders))
    return cached;
  std::vector<std::string> searched;
  for (int i = 0; i < folders.GetCount(); ++i)
    searched.emplace_back(folders.GetPath(i));
  const std::string found = TFormat::FindMoved(path, id, searched);
  if (found.empty())
    return path;
  if (found != path)
    cache.Insert(path, found);
  return found;
}

// ---------------------------------------------------------------------------
// The plug-in

template <class TDerived, class TFormat>
void TPluginFilePropertyValue<TDerived, TFormat>::AttachAdapter(std::unique_ptr<Adapter> adapter,
                                                                const std::string& path, const PluginId& id)
{
  if (adapter == nullptr)
  {
    if (!m_state.has_value())
      m_state.emplace();
    if (Plugin::IAudioPlugin* plugin = this->GetHeldPlugin(); plugin != nullptr && id == m_id)
      (void)plugin->SerializeTo(m_state->GetData());
  }
  m_path = path;
  m_id = id;
  if (adapter == nullptr)
  {
    this->AttachPlugin(nullptr);
    return;
  }
  Adapter& held = *adapter;
  // The first block waits for the plug-in's own state, read below.
  const CAudioPluginPropertyValue::CSetUpScope setUp(*this);
  this->AttachPlugin(adapter.release());
  if constexpr (TFormat::kPlaysFirstBlockWhenSetUp)
    this->NoteFirstBlockDue();
  m_pluginName = held.GetProductInfo().GetName();
  m_loadError.clear();
  if (this->IsAudioSetUp())
    this->InitializePlugin(!m_state.has_value());
  if (m_state.has_value())
  {
    (void)held.DeSerializeFrom(m_state->GetData());
    m_state.reset();
  }
}

template <class TDerived, class TFormat>
bool TPluginFilePropertyValue<TDerived, TFormat>::OpenPlugin(const std::string& path, const PluginId& requested)
{
  std::string error;
  if constexpr (TFormat::kPlaysFirstBlockWhenSetUp)
    this->NoteMemoryBeforeOpening();
  std::unique_ptr<Adapter> adapter = TFormat::Open(path, requested, error);
  const PluginId id = TFormat::IdOfOpened(adapter.get(), requested, m_id);
  if (adapter != nullptr && id != m_id)
    m_state.reset(); // the stored state belongs to another plug-in
  if (id != m_id)
    m_pluginName.clear();
  if (adapter == nullptr)
  {
    m_loadError = "Could not load \"" + path + "\"" + (error.empty() ? "" : ": " + error);
    m_loadProblem = error.empty() ? "its plug-in did not open" : error;
  }
  AttachAdapter(std::move(adapter), path, id);
  return this->GetHeldPlugin() != nullptr;
}

template <class TDerived, class TFormat>
void TPluginFilePropertyValue<TDerived, TFormat>::Describe(const std::string& path, const PluginId& id,
                                                           const std::string& name)
{
  m_path = path;
  m_id = TFormat::IdOfOpened(nullptr, id, m_id);
  m_pluginName = name;
}

template <class TDerived, class TFormat>
bool TPluginFilePropertyValue<TDerived, TFormat>::Relocate(const std::string& path)
{
  std::string error;
  if constexpr (TFormat::kPlaysFirstBlockWhenSetUp)
    this->NoteMemoryBeforeOpening();
  std::unique_ptr<Adapter> adapter = TFormat::Open(path, m_id, error);
  if (adapter == nullptr || TFormat::IdOfOpened(adapter.get(), m_id, m_id) != m_id)
    return false;
  AttachAdapter(std::move(adapter), path, m_id);
  return true;
}

template <class TDerived, class TFormat>
void TPluginFilePropertyValue<TDerived, TFormat>::ReloadPlugin()
{
  const std::string path = m_path;
  const PluginId id = m_id;
  AttachAdapter(nullptr, path, id);
  (void)OpenPlugin(path, id);
}

// ---------------------------------------------------------------------------
// Stored form

template <class TDerived, class TFormat>
bool TPluginFilePropertyValue<TDerived, TFormat>::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)this->WriteOptions(stream);
  (void)stream.WriteString("type", TFormat::kType);
  (void)stream.WriteString("path", ToStoredPluginPath(m_path, GetFolders()).c_str());
  TFormat::WriteId(stream, m_id);
  Plugin::IAudioPlugin* plugin = this->GetHeldPlugin();
  // An empty state (a reference read without one) is not written: it would
  // not read back as a plug-in state.
  const bool hasState = m_state.has_value() && !m_state->IsEmpty();
  (void)stream.WriteBool("savedState", plugin != nullptr || hasState);
  if (plugin != nullptr)
    (void)stream.WriteObject(StateKey().c_str(), *plugin);
  else if (hasState)
    (void)stream.WriteObject(StateKey().c_str(), *m_state);
  (void)stream.WriteString("pluginName", GetPluginName());
  (void)stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
  return true;
}

template <class TDerived, class TFormat>
bool TPluginFilePropertyValue<TDerived, TFormat>::ReadSavedState(const Serialization::IReadDataStream& stream)
{
  Serialization::IDeSerialize* target = this->GetHeldPlugin();
  if (target == nullptr && m_state.has_value())
    target = &*m_state;
  return ReadSavedPluginState(stream, StateKey(), target);
}

template <class TDerived, class TFormat>
void TPluginFilePropertyValue<TDerived, TFormat>::TakeDocumentFile(const std::string& path, const PluginId& id,
                                                                   bool loading, const System::CPathList& folders)
{
  const std::string usable = loading || TFormat::kSearchesWhenOnlyReading ? Relocated(path, id, folders) : path;
  // A path that is neither in the folders nor in the scan records is kept
  // for writing back but never loaded.
  if (loading && IsUsablePluginPath(usable) && IsAllowedDocumentPath(usable, folders))
  {
    (void)OpenPlugin(usable, id);
    return;
  }
  AttachAdapter(nullptr, usable, id);
  if (!loading)
    return;
  const bool present = IsUsablePluginPath(usable);
  m_loadError = present ? std::string("Not in the ") + TFormat::kFolderKind + " folders: \"" + usable + "\""
                        : "Not found: \"" + usable + "\"";
  m_loadProblem = present ? std::string("the file is not in the ") + TFormat::kFolderKind + " folders"
                          : "the file is not there";
}

template <class TDerived, class TFormat>
bool TPluginFilePropertyValue<TDerived, TFormat>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // A plug-in the document opens plays its first block once its saved
  // state is read too.
  const CAudioPluginPropertyValue::CSetUpScope setUp(*this);
  const bool optionsChanged = this->ReadOptions(stream);
  bool autoScale = false;
  if (stream.ReadBool("autoScaleEditor", autoScale))
    m_autoScaleEditor = autoScale;
  else if (!stream.IsIncremental())
    m_autoScaleEditor = false;
  const bool loading = IsExternalLoadingOn(stream);
  std::string ignored;
  (void)ReadReferenceText(stream, "type", ignored);

  PluginId id = stream.IsIncremental() ? m_id : TFormat::NoId();
  std::string stored;
  const bool hasPath = ReadReferenceText(stream, "path", stored);
  const bool hasID = TFormat::ReadId(stream, id);
  const System::CPathList folders = GetFolders();

  // An empty path refers to no file (as an empty value is written): nothing
  // to find or open. Nor does one without a file name ("Sub/.." names a
  // folder), which would be written back empty.
  const bool namesFile = hasPath && !stored.empty();
  bool relocated = false;
  if (namesFile || (!hasPath && hasID))
  {
    const std::string path = namesFile ? TFormat::FromStoredPath(stored, folders) : m_path;
    if (!path.empty() && !PluginNameFromPath(path).empty() && (path != m_path || id != m_id))
    {
      relocated = true;
      TakeDocumentFile(path, id, loading, folders);
    }
  }
  if (!relocated && this->GetHeldPlugin() != nullptr && optionsChanged && this->IsAudioSetUp())
    ReloadPlugin();

  // A plug-in that is not here keeps its reference whatever its state: a
  // state stored under another id than the document's (an edited or merged
  // preset) cannot be read for it, and refusing the whole value would drop
  // the cell at the next save.
  bool stateRead = true;
  bool savedState = false;
  const bool hasSavedState = stream.ReadBool("savedState", savedState);
  if ((hasSavedState && savedState) || (!hasSavedState && stream.IsIncremental()))
    stateRead = ReadSavedState(stream) || this->GetHeldPlugin() == nullptr;

  std::string name;
  if (ReadReferenceText(stream, "pluginName", name))
    m_pluginName = name;
  else if (!stream.IsIncremental())
    m_pluginName.clear();
  if (loading && this->GetHeldPlugin() == nullptr && !m_path.empty() && m_loadError.empty())
    m_loadError = "Plug-In Missing!";
  // Said once per document that names it, not at every undo step that
  // reads the same reference again.
  if (loading && relocated && this->GetHeldPlugin() == nullptr && !m_path.empty())
  {
    // A document is read with no message log at hand: why goes to the
    // process's own log, as the AU host's lines of the kind do.
    System::AddThreadLogMessage(Core::IMessageLog::kError,
                                MakePluginLoadFailureLine(m_path.c_str(), m_loadProblem).c_str());
    ReportMissingPlugin(GetPluginName(), m_path.c_str());
  }
  return (hasPath && (hasID || !TFormat::kNeedsStoredId) && stateRead) || stream.IsIncremental();
}

} // namespace Korva::Audio::PluginHost
