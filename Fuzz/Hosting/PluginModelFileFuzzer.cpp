// A plug-in's own model file ("model.model" in its data folder, which a user
// may edit), built in its two passes with the plug-in's objects exposed
// between them. Whatever the text: a failed pre-pass exposes nothing and a
// load never succeeds without it; every "dsp." or "midi." entry the load
// made is one the file referred to (the last message alone is always made);
// the plug-in's read-only values take no write; and clearing the model takes
// every proxy's timer back.

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <Korva/AppEngine/PluginExposure/PluginModelLoading.h>
#include <Korva/AppEngine/SkinModel/CSkinModel.h>
#include <Korva/AppEngine/SkinParser/CSkinParser.h>
#include <Korva/Audio/Plugin/Editor/CGUIConnections.h>
#include <Korva/Audio/Plugin/MIDI/CMIDIController.h>
#include <Korva/Audio/Plugin/Atomics/TAtomicValue.h>
#include <Korva/Audio/Plugin/Factories/TMTCaptureObjectFactory.h>
#include <Korva/Containers/IConstValueIterator.h>
#include <Korva/Containers/TPointersVectorView.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/System/Locks/CCriticalSection.h>
#include <Korva/System/Invokers/ITimerProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
using StringFactory = Audio::Plugin::TMTCaptureObjectFactory<DataModel::Objects::IConstStringInfo>;

// Timers that never fire; the count tells that every proxy took its timer
// back when the model was cleared.
class CIdleTimers : public virtual System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand* command) override { m_commands[command] = true; }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    m_commands.erase(command);
    if (deleteIt)
      delete command;
  }
  size_t Count() const { return m_commands.size(); }

private:
  std::map<Core::ICommand*, bool> m_commands;
};

// A plug-in with a sample rate, a latency, two output strings and a MIDI
// controller of one input and one output assignment.
struct CFuzzPlugin
{
  CFuzzPlugin()
  {
    for (int i = 0; i < 2; ++i)
    {
      strings.push_back(std::make_unique<StringFactory>());
      strings.back()->SetLock(&lock);
    }
    connections.sampleRate = &sampleRate;
    connections.latency = &latency;
    connections.outputStrings = &stringView;
    connections.midiController = &controller;
    connections.SetFormatName("VST3");
  }
  Audio::Plugin::TAtomicValue<double> sampleRate{44100.0};
  Audio::Plugin::TAtomicValue<int> latency{64};
  System::CCriticalSection lock;
  std::vector<std::unique_ptr<StringFactory>> strings;
  Containers::TPointersVectorView<DataModel::TIConstCaptureObjectFactory<DataModel::Objects::IConstStringInfo>,
                                  std::unique_ptr<StringFactory>>
      stringView{strings};
  Audio::Plugin::CMIDIController controller{1, 1};
  Audio::Plugin::CGUIConnections connections;
};

std::vector<std::string> NamesOf(const Runtime::IConstDynamicObjectsDictionary& objects)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(objects.CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  return names;
}

bool StartsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool Logged(const CoreUtilities::CMemMessageLog& log, const char* text)
{
  for (int i = 0; i < log.GetMessageCount(); ++i)
    if (std::strcmp(log.GetMessageText(i), text) == 0)
      return true;
  return false;
}

CFuzzWorkFolder& WorkFolder()
{
  static CFuzzWorkFolder folder("plugin-model-fuzz");
  return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (WorkFolder().path.empty())
    return 0;
  const std::string document(reinterpret_cast<const char*>(data), size);
  if (document.find('\0') != std::string::npos || size > AppEngine::CSkinParser::kMaxExpandedElements)
    return 0;
  const std::string path = WorkFolder().path + "/model.model";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << document;

  CFuzzPlugin plugin;
  CoreUtilities::CMemMessageLog log;
  CIdleTimers timers;
  {
    AppEngine::CSkinModel model(&timers, nullptr, nullptr, &log);
    const bool loaded =
        AppEngine::LoadPluginModel(path.c_str(), model, plugin.connections, log, nullptr, nullptr, nullptr);
    const bool prePassed = Logged(log, "Parsing the model...");
    KORVA_FUZZ_CHECK(!loaded || prePassed);
    for (const std::string& id : NamesOf(model.GetObjects()))
    {
      if (!StartsWith(id, "dsp.") && !StartsWith(id, "midi."))
        continue;
      // Nothing of the plug-in before a successful pre-pass; after it, only
      // what the file referred to, and the last message.
      KORVA_FUZZ_CHECK(prePassed);
      KORVA_FUZZ_CHECK(id == "midi.last_message" || model.GetExposure().IsExposed(id.c_str()));
    }
    model.Clear();
    KORVA_FUZZ_CHECK(timers.Count() == 0);
  }
  // Read-only sources take no write, whatever the file links to them.
  KORVA_FUZZ_CHECK(plugin.latency.GetValue() == 64);
  KORVA_FUZZ_CHECK(plugin.sampleRate.GetValue() == 44100.0);
  return 0;
}
