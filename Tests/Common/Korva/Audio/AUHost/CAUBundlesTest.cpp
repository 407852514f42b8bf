// Audio Units installed as bundles on disk: the info file's reader (against
// property lists written by Python's plistlib), our built deliverables
// copied into the user's component folder and found, loaded and run by our
// AU host, the delayed and the out-of-process instantiation with the
// pending load's hand-over, and the scanner's Audio Unit pass in a scanner
// child with a unit that crashes it and one that refuses to open.
#include "Korva/Audio/AUHost/CAUPendingLoad.h"
#include "AUHostTestSupport.h"
#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyLoader.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValueFactory.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Platform/AudioUnit/AudioComponents.h"
#include "Platform/AudioUnit/CAUBundleInfo.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/TestAudioStreams.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {
using namespace Korva::Audio::AUHost;
using namespace AU;
namespace fs = std::filesystem;

// HOME must be set. The bundles put here aren't removed by the tests, so each test installs under
// a name and subtype of its own and isn't confused by what another left behind.
std::string UserFolder()
{
  return std::string(std::getenv("HOME")) + "/.au";
}

// A bundle in the user's component folder: its info file written by
// Python's plistlib, its executable a copy of module (a copy is a module
// this process has not loaded yet).
std::string InstallBundle(const std::string& name, const std::string& module, const std::string& type,
                          const std::string& subtype, const std::string& factory)
{
  fs::create_directories(UserFolder());
  const std::string bundle = UserFolder() + "/" + name + ".component";
  fs::create_directories(bundle + "/Contents/x86_64-linux");
  // The file's stem has to equal the CFBundleExecutable written below. Overwriting lets the test
  // run again over a folder from an earlier run.
  fs::copy_file(module, bundle + "/Contents/x86_64-linux/" + name + ".so", fs::copy_options::overwrite_existing);
  // The script travels inside a double-quoted shell argument, so it may hold single quotes only.
  // Its arguments are the bundle's path, the name, the type, the subtype and the factory function,
  // as sys.argv[1] to sys.argv[5].
  const std::string script = "import plistlib,sys\n"
                             "info={'CFBundleExecutable':sys.argv[2],'AudioComponents':[{'type':sys.argv[3],"
                             "'subtype':sys.argv[4],'manufacturer':'vtrl','name':'Vantrel Audio: '+sys.argv[2],"
                             "'factoryFunction':sys.argv[5],'version':132873}]}\n"
                             "open(sys.argv[1]+'/Contents/Info.plist','wb').write(plistlib.dumps(info))\n";
  const std::string command = std::string(KORVA_SYSTEM_PYTHON) + " -c \"" + script + "\" '" + bundle + "' '" + name +
                              "' '" + type + "' '" + subtype + "' '" + factory + "'";
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void; after
  // a failure the path is still returned.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return bundle;
}

// Taking arrays of exactly five chars makes the compiler refuse a code that isn't four characters
// long. The manufacturer is the one InstallBundle writes, so the description finds those bundles.
AudioComponentDescription Description(const char (&type)[5], const char (&subtype)[5])
{
  AudioComponentDescription description;
  description.componentType = FourCC(type);
  description.componentSubType = FourCC(subtype);
  description.componentManufacturer = FourCC("vtrl");
  return description;
}

// Renders blocks of 64 frames of 0.25 through a stereo set-up; the last
// output sample of the first channel.
float RenderThrough(Korva::Audio::Plugin::IAudioPlugin& plugin)
{
  Korva::Testing::CTestAudioStreams out(2, 64);
  Testing::RenderQuarterThrough(plugin.GetAudioProcessor(), out);
  // All three blocks are written to the same buffers, so frame 63 is the last one of the third
  // block.
  return out.Streams().GetAt(0)->GetReadData()[63];
}

// Receives a delayed load's value on whatever thread completes it.
class CDeliveredValue : public Korva::Core::TIArgCommand<Korva::DataModel::Objects::IDynamicPropertyValue*>
{
public:
  void Execute(Korva::DataModel::Objects::IDynamicPropertyValue* value) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_value.reset(value);
    // A flag apart from the value, so that a delivery of null also ends the wait.
    m_delivered = true;
    m_arrived.notify_all();
  }
  // Blocks until the value arrives. The pointer stays owned by this object, so it is good only
  // while the CDeliveredValue lives. It is null after a timeout, for a null delivery, or for a
  // value of another type.
  CAUPluginPropertyValue* Wait()
  {
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate is checked before sleeping, so a value delivered before Wait was called isn't
    // missed. A timeout fails the test but doesn't stop it, which is why callers check for null.
    EXPECT_TRUE(m_arrived.wait_for(guard, std::chrono::seconds(60), [this] { return m_delivered; }));
    return dynamic_cast<CAUPluginPropertyValue*>(m_value.get());
  }

private:
  std::mutex m_lock;
  std::condition_variable m_arrived;
  bool m_delivered = false;
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> m_value;
};

// Gives null when the value offers no delayed load, as is the case once it has its unit.
Korva::DataModel::Objects::IDelayLoadedPropertyValue* DelayFacet(CAUPluginPropertyValue& value)
{
  return static_cast<Korva::DataModel::Objects::IDelayLoadedPropertyValue*>(
      value.GetInterface(Korva::DataModel::Objects::IDelayLoadedPropertyValue::GetInterfaceId()));
}

// The value's unit: held at once, or delivered (to delivered) by its
// delayed load when its executable was not loaded yet.
Korva::Audio::Plugin::IAudioPlugin* UnitOf(CAUPluginPropertyValue& value, CDeliveredValue& delivered)
{
  // The executable is already loaded in this process: the unit belongs to value, and delivered
  // stays empty.
  if (value.GetPlugin() != nullptr)
    return value.GetPlugin()->Get();
  EXPECT_TRUE(value.IsLoading());
  auto* facet = DelayFacet(value);
  if (facet == nullptr)
    return nullptr;
  // Kept in a local so that the handle is destroyed only after Wait has returned. The unit itself
  // then belongs to delivered, which the caller must keep alive while using the unit.
  const std::unique_ptr<Korva::Core::IDestroy> handle(facet->StartDelayedLoad(&delivered));
  CAUPluginPropertyValue* loaded = delivered.Wait();
  // Null both when nothing was delivered and when a value came without a unit.
  return loaded != nullptr && loaded->GetPlugin() != nullptr ? loaded->GetPlugin()->Get() : nullptr;
}

TEST(CAUBundleInfo, ReadsPlistlibInfoFilesAndRefusesWhatBreaksItsRules)
{
  Korva::Testing::CTestFolder folder;
  const std::string bundle = InstallBundle("reader", KORVA_AU_EFFECT_MODULE, "aufx", "ab", "AudioUnitPlugFactoryEntry");
  CAUBundleInfo info;
  ASSERT_TRUE(info.Read(bundle)) << info.GetError();
  ASSERT_EQ(info.GetComponents().size(), 1u);
  const SAudioComponentEntry& entry = info.GetComponents()[0];
  // A short code is filled with zero bytes at the low end.
  EXPECT_EQ(entry.description.componentSubType, 0x61620000u);
  // The text form drops the zero bytes that fill a short code, and puts the manufacturer before
  // type and subtype.
  EXPECT_EQ(CAUPluginPropertyValue::ComponentTextId(entry.description), "vtrl-aufx-ab");
  EXPECT_EQ(entry.name, "Vantrel Audio: reader");
  EXPECT_EQ(entry.version, 132873);
  EXPECT_EQ(info.GetModulePath(bundle), bundle + "/Contents/x86_64-linux/reader.so");
  // What we write reads back the same.
  CAUBundleInfo again;
  const std::string text = info.Format();
  // The last argument is the executable's name to fall back on. The text names its own, so "other"
  // must not show up below.
  ASSERT_TRUE(again.Parse(text.data(), text.size(), "other"));
  EXPECT_EQ(again.GetComponents(), info.GetComponents());
  EXPECT_EQ(again.GetExecutable(), "reader");

  // The smallest entry that counts as a component: a type and a factory function.
  const std::string component = "<dict><key>type</key><string>aufx</string><key>factoryFunction</key>"
                                "<string>Entry</string></dict>";
  // Two levels of refusal: accepted is false when the file as a whole is turned down, while a bad
  // entry in a good file is dropped and only lowers the component count. So "../up" as executable
  // refuses the file although its component is fine, but a control character in the type, a
  // factory name that is no identifier or a version given as a string leave an accepted file with
  // 0 components. The literal is split after \x01 because the hex escape would otherwise take in
  // the b.
  const struct
  {
    std::string text;
    bool accepted;
    size_t components;
  } cases[] = {
      {"not xml", false, 0},
      {"<plist><array/></plist>", false, 0},
      {"<plist><dict><key>Other</key><string>x</string></dict></plist>", false, 0},
      {"<plist><dict><key>AudioComponents</key></dict></plist>", false, 0},
      {"<plist><dict><key>CFBundleExecutable</key><string>../up</string><key>AudioComponents</key><array>" +
           component + "</array></dict></plist>",
       false, 0},
      {"<plist><dict><key>AudioComponents</key><array>" + component + "<string/></array></dict></plist>", true, 1},
      {"<plist><dict><key>AudioComponents</key><array><dict><key>type</key><string>a\x01" "b</string>"
       "<key>factoryFunction</key><string>Entry</string></dict></array></dict></plist>",
       true, 0},
      {"<plist><dict><key>AudioComponents</key><array><dict><key>factoryFunction</key><string>no such;</string>"
       "</dict></array></dict></plist>",
       true, 0},
      {"<plist><dict><key>AudioComponents</key><array><dict><key>factoryFunction</key><string>Entry</string>"
       "<key>version</key><string>1</string></dict></array></dict></plist>",
       true, 0},
  };
  for (const auto& c : cases)
  {
    CAUBundleInfo parsed;
    EXPECT_EQ(parsed.Parse(c.text.data(), c.text.size(), "default"), c.accepted) << c.text;
    EXPECT_EQ(parsed.GetComponents().size(), c.components) << c.text;
    // An error text goes with a refused file only; dropped entries leave it empty.
    EXPECT_EQ(parsed.GetError().empty(), c.accepted) << c.text;
  }
  EXPECT_FALSE(info.Read(folder.Join("missing.component")));
}

TEST(AUBundles, OurBuiltInstrumentAndMIDIEffectInstalledInTheUsersFolderAreFoundLoadedAndRun)
{
  fs::create_directories(UserFolder());
  for (const char* name : {"vt-trellion-synth-au", "vt-trellion-mfx-au"})
    fs::copy(std::string(KORVA_AU_BUNDLES_DIR) + "/" + name + ".component",
             UserFolder() + "/" + name + ".component", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Read twice: each bundle's units are listed once.
  AudioComponentRefreshFolders();
  AudioComponentRefreshFolders();
  std::vector<std::string> found;
  CAUPluginsIterator iterator;
  for (iterator.Start(); !iterator.IsDone(); iterator.Next())
    found.push_back(iterator.GetCurrent()->GetId() + std::string(" ") + iterator.GetCurrent()->GetName());
  // A count and not just a search: a second refresh that listed the bundle again would give 2.
  EXPECT_EQ(std::count(found.begin(), found.end(), "vtrl-aumu-fc00 VT Trellion Synth"), 1);
  EXPECT_NE(std::find(found.begin(), found.end(), "vtrl-aumf-1kh1 VT Trellion MFX"), found.end());

  // The instrument, opened from its bundle, renders and keeps its state.
  CAUPluginPropertyValue value;
  ASSERT_TRUE(value.OpenPlugin(Description("aumu", "fc00"), "VT Trellion Synth"));
  // Has to live as long as synth is used, since it may be the owner of the unit.
  CDeliveredValue delivered;
  Korva::Audio::Plugin::IAudioPlugin* synth = UnitOf(value, delivered);
  ASSERT_NE(synth, nullptr);
  EXPECT_STREQ(synth->GetProductInfo().GetName(), "VT Trellion Synth");
  EXPECT_EQ(synth->GetProductInfo().GetProductCode(), 1);
  (void)RenderThrough(*synth);
  Korva::Serialization::CMemDataObject state;
  ASSERT_TRUE(synth->SerializeTo(state));
  // Its executable is loaded now: a value opens it at once.
  CAUPluginPropertyValue again;
  ASSERT_TRUE(again.OpenPlugin(Description("aumu", "fc00"), "VT Trellion Synth"));
  // No wait this time: the first value brought the executable into the process, so OpenPlugin can
  // make the unit straight away.
  ASSERT_NE(again.GetPlugin(), nullptr);
  // The state saved by the first instance is read by a second one, not by the instance that wrote
  // it.
  EXPECT_TRUE(again.GetPlugin()->Get()->DeSerializeFrom(state));

  // The generic file loader's road: a bundle's units, from its info file.
  CAUPluginFileIterator bundle(std::string(KORVA_AU_BUNDLES_DIR) + "/vt-trellion-mfx-au.component");
  bundle.Start();
  ASSERT_FALSE(bundle.IsDone()) << bundle.GetError();
  EXPECT_STREQ(bundle.GetCurrent()->GetId(), "vtrl-aumf-1kh1");
  std::unique_ptr<Korva::Audio::PluginHost::IAudioPluginPropertyValue> made(
      bundle.GetCurrent()->CreatePropertyValue(true));
  ASSERT_NE(made, nullptr);
  CDeliveredValue deliveredEffect;
  // The cast to a reference throws on a value of another type instead of giving null.
  Korva::Audio::Plugin::IAudioPlugin* midiEffect = UnitOf(dynamic_cast<CAUPluginPropertyValue&>(*made), deliveredEffect);
  ASSERT_NE(midiEffect, nullptr);
  EXPECT_STREQ(midiEffect->GetProductInfo().GetName(), "VT Trellion MFX");
  bundle.Next();
  EXPECT_TRUE(bundle.IsDone());

  // The registry's loader of component files: a bundle chosen anywhere.
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValueLoader> loader(
      static_cast<Korva::DataModel::Objects::IDynamicPropertyValueLoader*>(Korva::Runtime::CreateObject(
          CAUPluginPropertyLoader::GetClassId(),
          Korva::DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId())));
  ASSERT_NE(loader, nullptr);
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> fromFile(
      loader->Load((std::string(KORVA_AU_BUNDLES_DIR) + "/vt-trellion-synth-au.component").c_str()));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_STREQ(dynamic_cast<CAUPluginPropertyValue&>(*fromFile).GetPluginId(), "vtrl-aumu-fc00");
  Korva::Testing::CTestFolder folder;
  fs::create_directories(folder.Join("Empty.component"));
  auto& auLoader = dynamic_cast<CAUPluginPropertyLoader&>(*loader);
  // The folder has the right extension but no info file. The message below names it by its file
  // name without the extension.
  EXPECT_EQ(auLoader.Load(folder.Join("Empty.component").c_str()), nullptr);
  EXPECT_EQ(auLoader.GetLastError(),
            "Could not load \"Empty\"\n\nPlease check that this is a compatible 64-bit Audio Unit plug-in.");
}

TEST(AUBundles, AUnitWhoseExecutableIsNotLoadedYetArrivesLaterThroughTheDelayedLoad)
{
  InstallBundle("delayed", KORVA_AU_EFFECT_MODULE, "aufx", "dlay", "AudioUnitPlugFactoryEntry");
  AudioComponentRefreshFolders();
  CAUPluginPropertyValue value;
  // OpenPlugin answers true although no unit exists yet: the copied executable is new to this
  // process, so the value is only loading.
  ASSERT_TRUE(value.OpenPlugin(Description("aufx", "dlay"), "delayed"));
  ASSERT_EQ(value.GetPlugin(), nullptr);
  EXPECT_TRUE(value.IsLoading());
  auto* facet = DelayFacet(value);
  ASSERT_NE(facet, nullptr);
  // The model's state while the unit is on its way names the unit.
  Korva::Serialization::CMemDataObject document;
  ASSERT_TRUE(value.SerializeTo(document));

  CDeliveredValue delivered;
  std::unique_ptr<Korva::Core::IDestroy> handle(facet->StartDelayedLoad(&delivered));
  ASSERT_NE(handle, nullptr);
  // Only one request gets the pending load.
  EXPECT_EQ(std::unique_ptr<Korva::Core::IDestroy>(facet->StartDelayedLoad(&delivered)), nullptr);
  CAUPluginPropertyValue* loaded = delivered.Wait();
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetPlugin(), nullptr);
  // The delivered value is an object of its own that has the unit, so it is no longer loading and
  // offers no further delayed load.
  EXPECT_FALSE(loaded->IsLoading());
  EXPECT_EQ(DelayFacet(*loaded), nullptr);
  EXPECT_STREQ(loaded->GetPluginId(), "vtrl-aufx-dlay");
  // The effect passes the steady 0.25 through unchanged at its initial settings.
  EXPECT_FLOAT_EQ(RenderThrough(*loaded->GetPlugin()->Get()), 0.25f);
  // Released after the delivery; the loaded value doesn't depend on it, as delivered owns that.
  handle.reset();
}

TEST(AUBundles, ADocumentsUnitThatArrivesLaterGetsTheDocumentsState)
{
  InstallBundle("restored", KORVA_AU_EFFECT_MODULE, "aufx", "rstr", "AudioUnitPlugFactoryEntry");
  AudioComponentRefreshFolders();
  // A document saved where the unit was bypassed.
  const AudioComponentDescription description = Description("aufx", "rstr");
  // Stands in for a unit writing its own state. The unit's codes are repeated under auId, next to
  // those the document keeps under pluginID.
  struct SUnitState : Korva::Serialization::ISerialize
  {
    explicit SUnitState(const AudioComponentDescription& description) : description(description) {}
    bool SerializeTo(Korva::Serialization::IWriteDataStream& stream) const override
    {
      return stream.WriteInt("version", 1) && stream.WriteBool("bypassed", true) &&
             stream.WriteInt("auId.type", static_cast<int>(description.componentType)) &&
             stream.WriteInt("auId.subType", static_cast<int>(description.componentSubType)) &&
             stream.WriteInt("auId.manufacturer", static_cast<int>(description.componentManufacturer));
    }
    AudioComponentDescription description;
  } unitState(description);
  // Built by hand rather than saved from a live unit, because making that unit would load the
  // executable and the late arrival could no longer be tested.
  Korva::Serialization::CMemDataObject document;
  (void)document.WriteString("type", "au");
  (void)document.WriteString("pluginName", "restored");
  (void)document.WriteInt("pluginID.type", static_cast<int>(description.componentType));
  (void)document.WriteInt("pluginID.subType", static_cast<int>(description.componentSubType));
  (void)document.WriteInt("pluginID.manufacturer", static_cast<int>(description.componentManufacturer));
  (void)document.WriteBool("savedState", true);
  (void)document.WriteObject(CAUPluginPropertyValue::StateKey(description).c_str(), unitState);

  CAUPluginPropertyValue value;
  (void)value.DeSerializeFrom(document);
  // A precondition of the test: with the executable loaded the state would not have to wait for
  // the unit.
  ASSERT_TRUE(value.IsLoading()) << "the module was not loaded yet";
  EXPECT_TRUE(value.HasSavedState());
  CDeliveredValue delivered;
  Korva::Audio::Plugin::IAudioPlugin* unit = UnitOf(value, delivered);
  ASSERT_NE(unit, nullptr);
  // Bypassed is the one setting in the saved state, so finding it set shows that the state was
  // kept during the load and then given to the unit.
  EXPECT_TRUE(unit->GetAudioProcessor().IsBypassed());
}

TEST(AUBundles, AUnitRefusedInProcessIsTriedOutOfProcessAndComesWithoutAUnitKeepingItsState)
{
  // The executable exports no such factory function.
  InstallBundle("refused", KORVA_AU_EFFECT_MODULE, "aufx", "rfsd", "NoSuchEntry");
  AudioComponentRefreshFolders();
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  // Runs what is already queued for the main thread and clears the reports, so that the single
  // report expected below is this test's own.
  dialogs.RunMainThread();
  dialogs.reports.clear();
  CAUPluginPropertyValue value;
  ASSERT_TRUE(value.OpenPlugin(Description("aufx", "rfsd"), "refused"));
  ASSERT_TRUE(value.IsLoading());
  CDeliveredValue delivered;
  std::unique_ptr<Korva::Core::IDestroy> handle(DelayFacet(value)->StartDelayedLoad(&delivered));
  ASSERT_NE(handle, nullptr);
  CAUPluginPropertyValue* loaded = delivered.Wait();
  // A refusal still delivers a value, one without a unit. It keeps the name and a saved state, so
  // the document doesn't lose the plug-in's place.
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPlugin(), nullptr);
  EXPECT_FALSE(loaded->IsLoading());
  EXPECT_TRUE(loaded->HasSavedState());
  EXPECT_STREQ(loaded->GetPluginName(), "refused");
  // Named in the missing plug-ins report, shown on the main thread.
  dialogs.RunMainThread();
  ASSERT_EQ(dialogs.reports.size(), 1u);
  EXPECT_EQ(dialogs.reports[0].lines, (std::vector<std::string>{"refused (Audio Unit)"}));
  // A caller that accepts no pending load is refused at once.
  EXPECT_EQ(InstantiateAudioUnit(Description("aufx", "rfsd")), nullptr);
  // The load error names the factory function that the executable lacks.
  EXPECT_NE(AudioComponentCopyLoadError(AudioComponentFindNext(nullptr, Description("aufx", "rfsd"))).find("NoSuchEntry"),
            std::string::npos);
}

// A unit of no code at all: it counts how often it is closed.
struct SCountingUnit : AudioComponentPlugInInterface
{
  // The lambdas capture nothing, as they must to become plain function pointers; what they need
  // reaches them through self.
  SCountingUnit()
  {
    Open = [](void*, AudioComponentInstance) -> OSStatus { return noErr; };
    // The cast from void* holds because the interface is the only base and the struct has no
    // virtual functions, so both start at the same address. Adding either would break it.
    Close = [](void* self) -> OSStatus {
      ++static_cast<SCountingUnit*>(self)->closes;
      return noErr;
    };
    Lookup = [](int16_t) -> AudioComponentMethod { return nullptr; };
  }
  int closes = 0;
};

// Takes ownership of the adapter it is given. The count is kept apart because a failed load also
// runs the command, with null.
class CReceivedAdapter : public CAUPendingLoad::Command
{
public:
  void Execute(CAUPluginAdapter* adapter) override
  {
    ++count;
    received.reset(adapter);
  }
  int count = 0;
  std::unique_ptr<CAUPluginAdapter> received;
};

TEST(CAUPendingLoad, EachArrivalHasExactlyOneOwner)
{
  const AudioComponentDescription description = Description("aufx", "pend");
  {
    // Arriving after the pending load is gone: disposed of.
    SCountingUnit unit;
    // The pending load is a temporary and is gone at the end of this statement, while its
    // completion lives on. So the completion must be able to tell that nobody is left to take the
    // unit, and close it.
    auto completion = std::make_unique<CAUPendingLoad>("Name", "Maker", description)->MakeCompletion();
    completion(&unit, noErr);
    EXPECT_EQ(unit.closes, 1);
  }
  {
    // Arriving before the command: kept, and handed over as it is attached.
    SCountingUnit unit;
    // Declared after unit and outside the inner scope: the adapter it receives outlives the
    // pending load, and unit outlives the adapter that will close it.
    CReceivedAdapter command;
    {
      CAUPendingLoad pending("Name", "Maker", description);
      pending.MakeCompletion()(&unit, noErr);
      // Not closed yet: the pending load holds the unit until a command comes.
      EXPECT_EQ(unit.closes, 0);
      pending.SetCommand(&command);
      // The hand-over happens inside SetCommand, so the count is 1 without any waiting.
      ASSERT_EQ(command.count, 1);
      ASSERT_NE(command.received, nullptr);
      EXPECT_STREQ(command.received->GetProductInfo().GetName(), "Name");
      // A second completion is no second unit.
      SCountingUnit late;
      // The load was already answered, so the late unit is closed at once and the command isn't
      // run again.
      pending.MakeCompletion()(&late, noErr);
      EXPECT_EQ(late.closes, 1);
      EXPECT_EQ(command.count, 1);
    }
    // The adapter is the unit's owner by now. The count reaches 1 only here, which shows that the
    // pending load didn't close the unit as it went.
    command.received.reset();
    EXPECT_EQ(unit.closes, 1);
  }
  {
    // Arriving on another thread with the command attached; an error brings
    // none.
    SCountingUnit unit;
    CReceivedAdapter command;
    CAUPendingLoad pending("Name", "Maker", description);
    pending.SetCommand(&command);
    // Joined at once, so the counts can be read below without a lock. The completion carries both
    // a unit and an error, and the error wins: the command gets null and the unit is closed.
    std::thread([completion = pending.MakeCompletion(), &unit] { completion(&unit, kAudioUnitErr_InvalidProperty); })
        .join();
    EXPECT_EQ(command.count, 1);
    EXPECT_EQ(command.received, nullptr);
    EXPECT_EQ(unit.closes, 1);
  }
  {
    // A pending load never answered and never given a command frees all.
    SCountingUnit unit;
    auto pending = std::make_unique<CAUPendingLoad>("Name", "Maker", description);
    // The unit arrives and is kept, as no command is set; destroying the pending load then has to
    // close it.
    pending->MakeCompletion()(&unit, noErr);
    pending.reset();
    EXPECT_EQ(unit.closes, 1);
  }
}

class CCollectingLog : public Korva::Core::IMessageLog
{
public:
  // The lock lets messages come from any thread while another one asks for the text.
  void AddMessage(int type, const char* text, unsigned) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_text += std::to_string(type) + " " + text + "\n";
  }
  std::string Text()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_text;
  }

private:
  std::mutex m_lock;
  std::string m_text;
};

TEST(AUScan, TheScannerChildRecordsBundledUnitsAndGivesUpOneThatCrashesIt)
{
  Korva::Testing::CTestFolder folder;
  // One bundle for each outcome: a unit that opens, a module that brings down its process, and one
  // without the named factory function. The folders aren't refreshed here, since the scan runs in
  // a child that reads them for itself.
  InstallBundle("scanned", KORVA_AU_EFFECT_MODULE, "aufx", "scnd", "AudioUnitPlugFactoryEntry");
  InstallBundle("crashing", std::string(KORVA_SCAN_TEST_PLUGIN_DIR) + "/ScanTestCrash.so", "aufx", "crsh",
                "KorvaScanTestEntry");
  InstallBundle("refusing", KORVA_AU_EFFECT_MODULE, "aufx", "rfse", "NoSuchEntry");
  Korva::Audio::PluginHost::CPluginScanLauncher launcher;
  CCollectingLog log;
  const std::string out = folder.Join("out");
  launcher.SetProgram({KORVA_RUNLIB, "--RunLib"});
  launcher.SetOutputFolder(out.c_str());
  launcher.SetMessageLog(&log);
  launcher.Start();
  ASSERT_TRUE(launcher.Wait(180000));
  // Done even though children crashed: giving up a unit is a normal end of the scan.
  EXPECT_EQ(launcher.GetOutcome(), Korva::Audio::PluginHost::EPluginScanOutcome::kDone);
  // The crashing unit ended three children; a fourth gave it up.
  EXPECT_EQ(launcher.GetLaunchCount(), Korva::Audio::PluginHost::CPluginsScanner::kMaxTries + 1);

  Korva::Audio::PluginHost::CScannedList listed;
  ASSERT_TRUE(Korva::Audio::PluginHost::ReadScannedList((out + "/scanned-au.txt").c_str(), listed));
  ASSERT_NE(listed.Find("vtrl-aufx-crsh"), nullptr);
  // The crashing unit is listed too, marked as failed, and is told apart from the good one by that
  // flag alone.
  EXPECT_TRUE(listed.Find("vtrl-aufx-crsh")->failed);
  ASSERT_NE(listed.Find("vtrl-aufx-scnd"), nullptr);
  EXPECT_FALSE(listed.Find("vtrl-aufx-scnd")->failed);
  std::ifstream file(out + "/last-scan.log");
  std::stringstream scanLog;
  scanLog << file.rdbuf();
  EXPECT_NE(scanLog.str().find("vtrl-aufx-crsh ended the scanner 3 times"), std::string::npos) << scanLog.str();
  EXPECT_NE(scanLog.str().find("the Audio Unit vtrl-aufx-rfse refused to open"), std::string::npos) << scanLog.str();
  // The whole tree is searched because the test doesn't fix in which subfolder the file lands. A
  // missing "Audio Unit" folder makes the iterator throw, which also fails the test.
  bool recorded = false;
  for (const auto& entry : fs::recursive_directory_iterator(out + "/Plugins/Audio Unit"))
    recorded = recorded || entry.path().filename() == "scanned [AU].plgnfo";
  EXPECT_TRUE(recorded);
}
} // namespace
