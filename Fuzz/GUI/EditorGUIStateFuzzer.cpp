// The editor's "GUI" object as presets, host chunks, undo steps and the
// clipboard hand it over. The first byte picks how it is read (bit 0: a
// binary blob, else an XML document; bit 1: incremental; bits 2-3: the
// context none, "Preset", "Init", "Undo"); the rest is the document. Every
// read leaves a skin file inside the skin folders or the data folder and a
// zoom within the zoom control's range; a state that reads writes back a
// document that reads into a fresh editor state with the same values, which
// writes the same document again.

#include "FuzzCheck.h"
#include "Common/Korva/AppEngine/PluginEditor/EditorTestSupport.h"

#include <Korva/AppEngine/ModelState/CModelState.h>
#include <Korva/AppEngine/PluginEditor/CEditorGUIState.h>
#include <Korva/AppEngine/PluginEditor/CSkinStateSerializer.h>
#include <Korva/AppEngine/PluginEditor/SkinPathCodec.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <string>

namespace {
using namespace Korva;
using Audio::Plugin::CEditorGUIState;

// A stream seen with another context and incremental flag, at its top level.
class CContextView : public Serialization::IReadDataStream
{
public:
  // The view keeps a reference to the source and the bare context pointer and copies neither, so
  // both must outlive it. Passing a temporary view to Read is enough, since it lives until that
  // whole statement ends.
  CContextView(const Serialization::IReadDataStream& source, const void* context, bool incremental)
      : m_source(source), m_context(context), m_incremental(incremental)
  {}
  bool IsIncremental() const override { return m_incremental; }
  bool ReadBool(const char* name, bool& value) const override { return m_source.ReadBool(name, value); }
  bool ReadInt(const char* name, int& value) const override { return m_source.ReadInt(name, value); }
  bool ReadInt64(const char* name, int64_t& value) const override { return m_source.ReadInt64(name, value); }
  bool ReadFloat(const char* name, float& value) const override { return m_source.ReadFloat(name, value); }
  bool ReadDouble(const char* name, double& value) const override { return m_source.ReadDouble(name, value); }
  bool ReadString(const char* name, char*& value) const override { return m_source.ReadString(name, value); }
  bool ReadData(const char* name, void*& data, int& size) const override { return m_source.ReadData(name, data, size); }
  bool ReadData(const char* name, void*& data, uint64_t& size) const override
  {
    return m_source.ReadData(name, data, size);
  }
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override
  {
    return m_source.ReadData(name, buffer, size);
  }
  // The source runs the nested object itself, so this call hands on neither the view's flag nor
  // its context.
  bool ReadObject(const char* name, Serialization::IDeSerialize& object) const override
  {
    return m_source.ReadObject(name, object);
  }
  const void* GetContext() const override { return m_context; }

private:
  const Serialization::IReadDataStream& m_source;
  const void* m_context;
  bool m_incremental;
};

// Indexed by two bits, so it needs exactly four entries. A first byte of 0x0D (binary 1101) means
// a binary blob, not incremental, and index 3, "Undo". The null entry stands for no context at
// all, not for one with an empty name.
constexpr const char* kContexts[] = {nullptr, "Preset", "Init", "Undo"};

// Both the first read and the reload begin here. A field that a read leaves alone then has the
// same value on both sides, and a difference must come from the documents.
CEditorGUIState StartState()
{
  CEditorGUIState state;
  state.useGlobalSkin = false;
  state.skinFile = "/fuzz/user/Skins/start.xml";
  return state;
}

bool InAllowedFolder(const CEditorGUIState& state, const Audio::Plugin::SkinPathFolders& folders)
{
  return Audio::Plugin::IsInsideFolder(state.skinFile, folders.dataFolder) ||
         Audio::Plugin::IsInsideFolder(state.skinFile, folders.paths->GetFactorySkinsFolder()) ||
         Audio::Plugin::IsInsideFolder(state.skinFile, folders.paths->GetUserSkinsFolder());
}

// Flattens the state to bytes, so two saves can be compared with == and the reload goes through
// the binary reader even when the input was XML.
std::string Save(const CEditorGUIState& state, AppEngine::CModelState& skin, const void* context,
                 const Audio::Plugin::SkinPathFolders& folders)
{
  Serialization::CMemDataObject document(context);
  KORVA_FUZZ_CHECK(state.Write(document, folders, skin));
  uint64_t size = document.GetBinarySize();
  std::string bytes(size, '\0');
  KORVA_FUZZ_CHECK(document.WriteBinary(bytes.data(), size));
  // Cuts the string to the size held after the write, so that no unused tail of NULs could enter
  // the comparison.
  bytes.resize(size);
  return bytes;
}

void Read(CEditorGUIState& state, AppEngine::CModelState& skin, const Serialization::IReadDataStream& stream,
          const Audio::Plugin::SkinPathFolders& folders)
{
  state.ReadValues(stream, folders, nullptr, true, nullptr);
  Audio::Plugin::CSkinStateSerializer serializer(skin);
  // The result is not checked: a document without a readable "skin" still goes on to the checks.
  stream.ReadObject("skin", serializer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The mode byte must exist; a lone one passes on an empty document.
  if (size < 1)
    return 0;
  const bool binary = (data[0] & 1) != 0;
  const bool incremental = (data[0] & 2) != 0;
  const char* contextName = kContexts[(data[0] >> 2) & 3];
  const Containers::CNamedAttributes attributes = Testing::MakeContext(contextName != nullptr ? contextName : "");
  // Kept as the interface pointer because it travels on as const void*, which may only be cast
  // back to the type it came from. It points into attributes, which must stay alive for all reads
  // and saves below.
  const Containers::IConstNamedAttributes* context = contextName != nullptr ? &attributes : nullptr;
  const Testing::CTestDataPaths paths("/fuzz");
  const Audio::Plugin::SkinPathFolders folders{&paths, paths.GetDataFolder()};

  CEditorGUIState state = StartState();
  AppEngine::CModelState skin;
  if (binary)
  {
    Serialization::CMemDataObject object;
    uint64_t consumed = size - 1;
    if (!object.ReadBinary(data + 1, consumed))
      return 0;
    Read(state, skin, CContextView(object, context, incremental), folders);
  }
  else
  {
    Serialization::CXmlDataObject document("GUI");
    if (!document.LoadFromString(reinterpret_cast<const char*>(data + 1), size - 1))
      return 0;
    Read(state, skin, CContextView(document, context, incremental), folders);
  }
  // Checked before the round trip, which would pass a bad path or zoom as long as it was kept
  // faithfully.
  KORVA_FUZZ_CHECK(InAllowedFolder(state, folders));
  KORVA_FUZZ_CHECK(state.skinZoom >= CEditorGUIState::kMinZoom && state.skinZoom <= CEditorGUIState::kMaxZoom);

  const std::string saved = Save(state, skin, context, folders);
  Serialization::CMemDataObject reloaded(context);
  uint64_t consumed = saved.size();
  KORVA_FUZZ_CHECK(reloaded.ReadBinary(saved.data(), consumed));
  CEditorGUIState fresh = StartState();
  AppEngine::CModelState freshSkin;
  // Read as not incremental whatever the input's flag was, but with the same context as the save.
  Read(fresh, freshSkin, CContextView(reloaded, context, false), folders);
  KORVA_FUZZ_CHECK(fresh.useGlobalSkin == state.useGlobalSkin);
  KORVA_FUZZ_CHECK(fresh.skinFile == state.skinFile);
  KORVA_FUZZ_CHECK(fresh.modified == state.modified);
  // Under "Preset" the two zoom fields may differ without failing. The null test must come first,
  // as a std::string cannot be built from a null pointer.
  if (contextName == nullptr || std::string(contextName) != "Preset")
  {
    KORVA_FUZZ_CHECK(fresh.skinZoom == state.skinZoom);
    KORVA_FUZZ_CHECK(fresh.followHostZoom == state.followHostZoom);
  }
  // The only check that covers the skin model's contents, through the saved bytes.
  KORVA_FUZZ_CHECK(Save(fresh, freshSkin, context, folders) == saved);
  return 0;
}
