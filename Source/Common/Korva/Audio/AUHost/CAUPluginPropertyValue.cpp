/*
 * Keeps an Audio Unit as a model value that holds the unit, waits for it or only describes it.
 * OpenPlugin asks for the unit, and AttachAdapter puts it in or takes it out, using m_savedState
 * to carry the state from one instance to the next. If the unit comes later, StartDelayedLoad
 * gives the pending load and a clone to CLoadCallbackHandler, which attaches the unit to the clone
 * and passes that to the caller's command. Streams are written from and read into the held unit,
 * or m_savedState when there is none.
 */
#include "Korva/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/Audio/PluginHost/Values/PluginReferences.h"
#include "Korva/Audio/PluginHost/Values/TPluginValueFactory.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <string>
#include <cstdio>
#include <cstring>

namespace Korva::Audio::AUHost {
using AU::AudioComponentDescription;

namespace {
bool SameDescription(const AudioComponentDescription& a, const AudioComponentDescription& b)
{
  return a.componentType == b.componentType && a.componentSubType == b.componentSubType &&
         a.componentManufacturer == b.componentManufacturer;
}

// Documents name the value by its class id: the registry makes it.
PluginHost::TPluginValueFactory<CAUPluginPropertyValue> g_valueFactory;
const bool g_valueFactoryRegistered = g_valueFactory.Register();

void AppendCode(std::string& text, uint32_t code)
{
  // The top byte comes first: 0x61756678 appends "aufx", while 0x61620063 stops at its third byte
  // and appends "ab".
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    if (c == '\0')
      return;
    text += c;
  }
}
} // namespace

// The handle of a delayed-load request: it owns a clone of the value and
// the pending load; when the unit arrives (on the completing thread, under
// the pending load's lock) the clone takes it and goes to the caller's
// command. Deleting the handle first drops both; a unit arriving after
// that is disposed of by the pending load's link.
class CAUPluginPropertyValue::CLoadCallbackHandler final : public Core::IDestroy
{
public:
  using Completed = Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>;

  CLoadCallbackHandler(std::unique_ptr<CAUPluginPropertyValue> clone, std::unique_ptr<CAUPendingLoad> pending,
                       Completed* completed)
      : m_clone(std::move(clone)), m_pending(std::move(pending)), m_completed(completed)
  {
    // This may deliver the unit at once, so it has to come last: OnArrived uses the clone, the
    // pending load and the completed command, all set by now.
    m_pending->SetCommand(&m_arrived);
  }
  // The pending load goes first: once it is gone no delivery reaches the
  // clone.
  ~CLoadCallbackHandler() override { m_pending.reset(); }

private:
  void OnArrived(CAUPluginAdapter* adapter)
  {
    std::unique_ptr<CAUPluginAdapter> owned(adapter);
    // Releasing the clone makes the delivery a one-time event: a second arrival finds null, and
    // owned then deletes the surplus adapter.
    CAUPluginPropertyValue* clone = m_clone.release();
    if (clone == nullptr)
      return;
    // Read before owned is moved away below. Without an adapter only the pending load still knows
    // which unit was asked for.
    const AudioComponentDescription description =
        owned != nullptr ? owned->GetDescription() : m_pending->GetDescription();
    clone->AttachAdapter(std::move(owned), description);
    clone->m_loading = false;
    // A failed load still delivers the clone: it carries the description, the name and the saved
    // state, so the caller can put it in place and nothing of the document is lost.
    if (clone->GetHeldPlugin() == nullptr)
    {
      System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, ("AU host: " + clone->m_name + " (Audio Unit) could not be loaded").c_str());
      PluginHost::ReportMissingPlugin(clone->m_name.c_str(), "Audio Unit");
    }
    // The clone was released above, so the handler no longer owns the pointer it passes on.
    m_completed->Execute(clone);
  }

  std::unique_ptr<CAUPluginPropertyValue> m_clone;
  std::unique_ptr<CAUPendingLoad> m_pending;
  Completed* m_completed;
  // Being declared last, this command is destroyed first. The destructor body therefore resets
  // m_pending explicitly, or the pending load would outlive the command it points at.
  Core::TArgCommand<CLoadCallbackHandler, CAUPluginAdapter*> m_arrived{this, &CLoadCallbackHandler::OnArrived};
};

CAUPluginPropertyValue::CAUPluginPropertyValue()
{
  // Every program that makes values can also read them from documents.
  (void)g_valueFactoryRegistered;
  SetDescription({});
}

// The saved state is copied in depth, so the copy can consume its own. The pending load is not
// copied: it has one owner, and StartDelayedLoad passes it on separately.
CAUPluginPropertyValue::CAUPluginPropertyValue(const CAUPluginPropertyValue& source)
    : TPluginPropertyValue(source), m_description(source.m_description), m_name(source.m_name),
      m_textId(source.m_textId),
      m_savedState(source.m_savedState != nullptr ? std::make_unique<CAUStateData>(*source.m_savedState)
                                                  : nullptr),
      m_loading(source.m_loading)
{
}

const void* CAUPluginPropertyValue::GetInterface(const char* interfaceId) const
{
  // The delayed-load interface is answered only while the value is loading; later the same id
  // gives null instead of reaching the base class.
  if (interfaceId != nullptr &&
      std::strcmp(interfaceId, DataModel::Objects::IDelayLoadedPropertyValue::GetInterfaceId()) == 0)
    return IsLoading() ? static_cast<const DataModel::Objects::IDelayLoadedPropertyValue*>(this) : nullptr;
  return TPluginPropertyValue::GetInterface(interfaceId);
}

void* CAUPluginPropertyValue::GetInterface(const char* interfaceId)
{
  // The cast to const picks the other overload; without it this method would call itself.
  return const_cast<void*>(static_cast<const CAUPluginPropertyValue&>(*this).GetInterface(interfaceId));
}

bool CAUPluginPropertyValue::IsLoading() const
{
  // m_loading is tested and not m_pendingLoad, because StartDelayedLoad moves the load away while
  // the unit is still on its way.
  return m_loading && GetHeldPlugin() == nullptr;
}

Core::IDestroy*
CAUPluginPropertyValue::StartDelayedLoad(Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed)
{
  // The load can be handed out once: after the move below m_pendingLoad is null, and a further
  // request gets null.
  if (m_pendingLoad == nullptr || completed == nullptr)
    return nullptr;
  std::unique_ptr<CAUPluginPropertyValue> clone(new CAUPluginPropertyValue(*this));
  // Made after the move: a unit that came already is delivered inside.
  return new CLoadCallbackHandler(std::move(clone), std::move(m_pendingLoad), completed);
}

CAUPluginPropertyValue::~CAUPluginPropertyValue() = default;

// Manufacturer 'Acme', type 'aufx' and subtype 'echo' give "Acme-aufx-echo"; a description with
// zero codes gives "--".
std::string CAUPluginPropertyValue::ComponentTextId(const AudioComponentDescription& description)
{
  std::string text;
  AppendCode(text, description.componentManufacturer);
  text += '-';
  AppendCode(text, description.componentType);
  text += '-';
  AppendCode(text, description.componentSubType);
  return text;
}

std::string CAUPluginPropertyValue::StateKey(const AudioComponentDescription& description)
{
  // The longest key takes 6 + 3 * 10 + 2 = 38 characters and the terminator, so 64 is enough. Type
  // 'aufx' is 1635083896, and its keys start with "plugin1635083896_".
  char key[64];
  std::snprintf(key, sizeof(key), "plugin%u_%u_%u", description.componentType, description.componentManufacturer,
                description.componentSubType);
  return key;
}

// Sets both members together, so that the text id returned by GetPluginId matches the description.
void CAUPluginPropertyValue::SetDescription(const AudioComponentDescription& description)
{
  m_description = description;
  m_textId = ComponentTextId(description);
}

const char* CAUPluginPropertyValue::GetPluginName() const
{
  const Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  return plugin != nullptr ? plugin->GetProductInfo().GetName() : m_name.c_str();
}

void CAUPluginPropertyValue::AttachAdapter(std::unique_ptr<CAUPluginAdapter> adapter,
                                           const AudioComponentDescription& description)
{
  if (adapter == nullptr)
  {
    if (m_savedState == nullptr)
      m_savedState = std::make_unique<CAUStateData>();
    // This must happen before the next two calls: SetDescription overwrites the description
    // compared here, and AttachPlugin(nullptr) takes the held unit away. The state of a held unit
    // is kept only if the value goes on describing that same unit.
    if (Plugin::IAudioPlugin* held = GetHeldPlugin(); held != nullptr && SameDescription(description, m_description))
      (void)held->SerializeTo(m_savedState->GetData());
    SetDescription(description);
    AttachPlugin(nullptr);
    return;
  }
  SetDescription(description);
  CAUPluginAdapter* plugin = adapter.release();
  AttachPlugin(plugin);
  m_name = plugin->GetProductInfo().GetName();
  // The flag is true only when no saved state is waiting to be restored.
  if (IsAudioSetUp())
    InitializePlugin(m_savedState == nullptr);
  // The state goes in after the unit is attached and, with audio set up, initialized. It is
  // dropped even if the unit refuses it, since m_savedState stands for a value without a unit. An
  // empty one, as made above for a missing unit, is not read.
  if (m_savedState != nullptr)
  {
    if (!m_savedState->IsEmpty())
      (void)plugin->DeSerializeFrom(m_savedState->GetData());
    m_savedState.reset();
  }
}

bool CAUPluginPropertyValue::OpenPlugin(const AudioComponentDescription& description, const std::string& name)
{
  m_pendingLoad.reset();
  // Three outcomes: an adapter now, null with m_pendingLoad filled for a later arrival, or null
  // with neither when the unit cannot be had.
  std::unique_ptr<CAUPluginAdapter> adapter = InstantiateAudioUnit(description, &m_pendingLoad);
  m_loading = m_pendingLoad != nullptr;
  // Taken before AttachAdapter replaces m_description. A new unit must not receive the saved state
  // of a different one, and the known name is kept while the description stays the same.
  const bool same = SameDescription(description, m_description);
  if (adapter != nullptr && !same)
    m_savedState.reset();
  if (!same)
    m_name = name;
  AttachAdapter(std::move(adapter), description);
  return GetHeldPlugin() != nullptr || m_pendingLoad != nullptr;
}

void CAUPluginPropertyValue::Describe(const AudioComponentDescription& description, const std::string& name)
{
  SetDescription(description);
  m_name = name;
}

void CAUPluginPropertyValue::ReloadPlugin()
{
  // A copy, because AttachAdapter takes a reference and assigns m_description from it.
  const AudioComponentDescription description = m_description;
  // Moves the held unit's state into m_savedState and lets the unit go. OpenPlugin then sees the
  // same description, keeps that state and restores it into the new unit; if opening fails, the
  // value still has it.
  AttachAdapter(nullptr, description);
  (void)OpenPlugin(description, m_name);
}

bool CAUPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool ok = WriteOptions(stream);
  ok = stream.WriteString("type", "au") && ok;
  ok = stream.WriteString("pluginName", m_name.c_str()) && ok;
  ok = stream.WriteInt("pluginID.type", static_cast<int>(m_description.componentType)) && ok;
  ok = stream.WriteInt("pluginID.subType", static_cast<int>(m_description.componentSubType)) && ok;
  ok = stream.WriteInt("pluginID.manufacturer", static_cast<int>(m_description.componentManufacturer)) && ok;
  const Plugin::IAudioPlugin* held = GetHeldPlugin();
  // Tells the reader whether an object follows under the state key. A held unit writes its live
  // state, otherwise the stored one is written.
  ok = stream.WriteBool("savedState", held != nullptr || m_savedState != nullptr) && ok;
  const std::string key = StateKey(m_description);
  if (held != nullptr)
    ok = stream.WriteObject(key.c_str(), *held) && ok;
  else if (m_savedState != nullptr)
    ok = stream.WriteObject(key.c_str(), *m_savedState) && ok;
  return ok;
}

bool CAUPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool changed = ReadOptions(stream);
  const bool external = PluginHost::IsExternalLoadingOn(stream);
  std::string text;
  // Only the presence of the type counts; its text is overwritten by the name read next.
  bool complete = PluginHost::ReadReferenceText(stream, "type", text);
  if (PluginHost::ReadReferenceText(stream, "pluginName", text))
    m_name = text;
  else
  {
    complete = false;
    // An incremental stream holds just what changed, so a missing name there keeps the current
    // one.
    if (!stream.IsIncremental())
      m_name.clear();
  }
  AudioComponentDescription description = m_description;
  int codes[3] = {static_cast<int>(description.componentType), static_cast<int>(description.componentSubType),
                  static_cast<int>(description.componentManufacturer)};
  const char* keys[3] = {"pluginID.type", "pluginID.subType", "pluginID.manufacturer"};
  for (int i = 0; i < 3; ++i)
    complete = stream.ReadInt(keys[i], codes[i]) && complete;
  description.componentType = static_cast<uint32_t>(codes[0]);
  description.componentSubType = static_cast<uint32_t>(codes[1]);
  description.componentManufacturer = static_cast<uint32_t>(codes[2]);
  // This settles which unit the value stands for before any state is read, as the target and the
  // key below depend on it. The same unit is reloaded only for changed options with audio set up;
  // another one is opened if external loading is on, or else merely described.
  if (SameDescription(description, m_description))
  {
    if (GetHeldPlugin() != nullptr && changed && IsAudioSetUp())
      ReloadPlugin();
  }
  else if (external)
    (void)OpenPlugin(description, m_name);
  else
    AttachAdapter(nullptr, description);

  bool saved = false;
  const bool hasSaved = stream.ReadBool("savedState", saved);
  complete = hasSaved && complete;
  // A missing flag in an incremental stream does not rule out a state, so it is tried; in a full
  // stream a missing flag means no state is read.
  if ((hasSaved && saved) || (!hasSaved && stream.IsIncremental()))
  {
    Serialization::IDeSerialize* target = GetHeldPlugin();
    if (target == nullptr)
    {
      if (m_savedState == nullptr)
        m_savedState = std::make_unique<CAUStateData>();
      // While a unit is still loading its state waits here; StartDelayedLoad copies it into the
      // clone, which restores it on arrival.
      target = m_savedState.get();
    }
    complete = PluginHost::ReadSavedPluginState(stream, StateKey(m_description), target) && complete;
  }
  // A pending load is not reported here, since OnArrived reports it if it fails.
  if (external && GetHeldPlugin() == nullptr && m_pendingLoad == nullptr)
  {
    System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, ("AU host: " + m_name + " (Audio Unit) is not installed").c_str());
    PluginHost::ReportMissingPlugin(m_name.c_str(), "Audio Unit");
  }
  return complete || stream.IsIncremental();
}
} // namespace Korva::Audio::AUHost
