// The global model's file in the user's preferences ("<model>.xml", root
// "Global"): read back into a global model when it loads, rewritten on each
// change of a persistent value. Whatever a model takes from the file, the
// file it then saves loads into a fresh model with the very same values.

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include "Korva/Audio/Plugin/State/CGlobalModelAutoLoadSaveUtility.h"
#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/IDestroy.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A global model with three persistent values; each one missing from a
// stream keeps its current value.
class CSettingsModel : public Korva::AppEngine::ISkinModel
{
public:
  const char* GetName() const override { return ""; }
  Korva::DataModel::Objects::ICustomPropertyInitFactory*
  SetCustomPropertyInitFactory(Korva::DataModel::Objects::ICustomPropertyInitFactory*) override
  {
    return nullptr;
  }
  void AddOwnedObject(Korva::Core::IDestroy* object) override { delete object; }
  void SetMessageLog(Korva::Core::IMessageLog*) override {}
  void EnableAll(bool) override {}
  bool IsActive() const override { return true; }
  void SetActive(bool) override {}
  Korva::Core::IEventProvider& GetActiveChangedEvent() override { return m_active; }
  Korva::Core::IEventProvider& GetPersistentValueChangedEvent() override { return m_persistent; }
  Korva::Core::IEventProvider& GetUndoableValueChangedEvent() override { return m_undoable; }
  bool Deserialize(const Korva::Serialization::IReadDataStream& stream) override { return DeSerializeFrom(stream); }
  bool SerializeTo(Korva::Serialization::IWriteDataStream& stream) const override
  {
    bool written = stream.WriteInt("level", level);
    written = stream.WriteDouble("gain", gain) && written;
    return stream.WriteString("label", label.c_str()) && written;
  }
  bool DeSerializeFrom(const Korva::Serialization::IReadDataStream& stream) override
  {
    bool read = stream.ReadInt("level", level);
    read = stream.ReadDouble("gain", gain) && read;
    char* text = nullptr;
    if (stream.ReadString("label", text) && text != nullptr)
      label.assign(text);
    else
      read = false;
    delete[] text;
    return read;
  }
  Korva::Runtime::IConstDynamicObjectsDictionary* GetNamedObjects() override { return nullptr; }
  Korva::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }

  void Change() { m_persistent.Notify(); }

  int level = 1;
  double gain = 0.5;
  std::string label = "default";

private:
  Korva::Core::CEventProvider m_active;
  Korva::Core::CEventProvider m_persistent;
  Korva::Core::CEventProvider m_undoable;
};

bool SameValues(const CSettingsModel& a, const CSettingsModel& b)
{
  return a.level == b.level && std::memcmp(&a.gain, &b.gain, sizeof(double)) == 0 && a.label == b.label;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const CFuzzWorkFolder folder("korva-global-model");
  if (folder.path.empty())
    return 0;
  const std::string file = folder.path + "/global.model.xml";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));

  CSettingsModel first;
  {
    CGlobalModelAutoLoadSaveUtility utility(first, file.c_str());
    KORVA_FUZZ_CHECK(std::strcmp(utility.GetKey(), "global.model") == 0);
    first.Change();
  }
  // What was saved is a whole document of the values the model holds.
  Korva::Serialization::CXmlDataObject saved("Global", 0);
  KORVA_FUZZ_CHECK(saved.LoadFromFile(file.c_str()));
  CSettingsModel second;
  second.level = -7;
  second.gain = -1.0;
  second.label = "other";
  CGlobalModelAutoLoadSaveUtility reader(second, file.c_str());
  KORVA_FUZZ_CHECK(SameValues(first, second));
  return 0;
}
