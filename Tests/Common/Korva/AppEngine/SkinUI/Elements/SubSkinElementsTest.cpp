// Sub-skins (TESSL_WIDGET): inline text and files, the saved state written
// and read back (the XML checked by xmllint), restored sources that must
// stay inside the skin's folders, and what the element hands on: the host's
// action types, message options, report file and fallback.
#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/SkinUI/SubSkins/CSubSkinPersistentData.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// A sub-skin with one persistent parameter "x", written for an attribute.
const char* const kInlineSkin =
    "&lt;SKIN&gt;&lt;PARAM id=&quot;x&quot; max=&quot;10&quot; persistent=&quot;true&quot;/&gt;"
    "&lt;WIDGET width=&quot;30&quot; height=&quot;20&quot;/&gt;&lt;/SKIN&gt;";
// Plain markup, since it is written straight to a file and not into an attribute. Its parameter is
// "y" where the inline skin has "x".
const char* const kFileSkin = "<SKIN><PARAM id='y' persistent='true'/><WIDGET width='10' height='10'/></SKIN>";

// Finds an object of the main skin's model by its id and asks it for the property interface; null
// when the id is unknown. The cast must name the same interface as the id asked for.
DataModel::ICaptureCustomProperty* PersistentData(CLoadedSkin& skin, const char* id)
{
  Runtime::IDynamicObject* object = skin.widget.GetSkin().GetModel().GetObjects().GetObject(id);
  return object != nullptr ? static_cast<DataModel::ICaptureCustomProperty*>(object->GetInterface(
                                 Runtime::TInterfaceTraits<DataModel::ICaptureCustomProperty>::GetInterfaceId()))
                           : nullptr;
}

// The property must already hold a sub-skin value, because the interface pointer is dereferenced
// unchecked. The result refers to the value itself and is no copy made here.
const CSubSkinPersistentData& DataOf(DataModel::ICaptureCustomProperty& property)
{
  return *static_cast<const CSubSkinPersistentData*>(
      property.GetValue().GetInterface(CSubSkinPersistentData::GetClassId()));
}

// Reaches into the first sub-skin's own model, which is separate from the main skin's. There must
// be at least one sub-skin, as at(0) throws otherwise; one that is not loaded gives null.
DataModel::ICaptureParam* SubSkinParam(CLoadedSkin& skin, const char* id)
{
  CGUISubSkinLightWidget* subSkin = skin.widget.GetSkin().GetSubSkins().at(0);
  Runtime::IDynamicObject* object =
      subSkin->IsSubSkinLoaded() ? subSkin->GetSkinData().GetModel().GetObjects().GetObject(id) : nullptr;
  return object != nullptr ? static_cast<DataModel::ICaptureParam*>(object->GetInterface(
                                 Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()))
                           : nullptr;
}

// Returns -1 when no entry has the name, which cannot be mistaken for the 0, 3 and 7 these tests
// expect.
double SavedParam(const CModelState& state, const char* name)
{
  for (const auto& entry : state.GetParams())
    if (entry.GetName() == name)
      return entry.GetValue();
  return -1;
}

TEST(SubSkinElements, InlineTextLoadsIntoTheWidget)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(std::string("<SKIN><TESSL_WIDGET id='s' width='30' height='20' innerTESSL='") + kInlineSkin +
                        "'/><EXPOSED_OBJECTS object_ids='s.loaded;s.innerTESSL;s.src'/></SKIN>"))
      << skin.AllMessages();
  ASSERT_NE(skin.ConstParam("s.loaded"), nullptr);
  EXPECT_EQ(skin.ConstParam("s.loaded")->GetValue(), 1) << skin.AllMessages();
  GUI::ILightWidget* container = CLoadedSkin::Child(skin.Root(), 0);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(CLoadedSkin::ChildCount(container), 1) << "the sub-skin's root sits in the container";
  EXPECT_NE(std::string(skin.String("s.innerTESSL")->GetValue()).find("PARAM"), std::string::npos);
  EXPECT_STREQ(skin.String("s.src")->GetValue(), "");
  // Written, the text loads another sub-skin in place of the first, and
  // the string says it changed.
  struct CCount : Core::ICommand
  {
    int count = 0;
    void Execute() override { ++count; }
  } changes;
  // The event is given the address of a local object, so the listener has to be removed again
  // before the test ends.
  skin.String("s.innerTESSL")->GetValueChangedEvent().AddListener(&changes);
  skin.String("s.innerTESSL")->SetValue("<SKIN/>");
  // One write may raise the event more than once, so only a lower bound is checked.
  EXPECT_GE(changes.count, 1);
  skin.String("s.innerTESSL")->GetValueChangedEvent().RemoveListener(&changes);
  EXPECT_EQ(skin.ConstParam("s.loaded")->GetValue(), 1);
  // Still one child: the new sub-skin's root took the place of the old one and was not added
  // beside it.
  EXPECT_EQ(CLoadedSkin::ChildCount(container), 1);
}

// Gives each test a fresh folder tree. Main skins live in Skins, while the copies of sub.skin in
// the top folder and in SkinsOther lie outside it. Because those files exist, a refusal to load
// them comes from where they are and not from a missing file.
class SubSkinFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The stream is a temporary, so the file is closed and complete at the end of the statement.
    std::ofstream(folder.Join("sub.skin")) << kFileSkin;
    std::filesystem::create_directories(folder.Join("Skins"));
    std::filesystem::create_directories(folder.Join("SkinsOther"));
    std::ofstream(folder.Join("SkinsOther/sub.skin")) << kFileSkin;
    std::ofstream(folder.Join("Skins/sub.skin")) << kFileSkin;
  }
  // Goes through a real file so that the skin has a folder, Skins, from which relative sources
  // start. Each call overwrites main.skin, which is why one test can load several bodies in turn.
  bool LoadMain(CLoadedSkin& skin, const std::string& body)
  {
    const std::string path = folder.Join("Skins/main.skin");
    std::ofstream(path) << "<SKIN>" + body + "</SKIN>";
    return skin.loader->LoadFile(path.c_str(), nullptr);
  }
  Korva::Testing::CTestFolder folder;
};

TEST_F(SubSkinFiles, FileWinsOverInlineText)
{
  CLoadedSkin skin;
  ASSERT_TRUE(LoadMain(skin, std::string("<TESSL_WIDGET id='s' src='sub.skin' innerTESSL='") + kInlineSkin +
                                 "'/><EXPOSED_OBJECTS object_ids='s.loaded;s.innerTESSL;s.src'/>"))
      << skin.AllMessages();
  EXPECT_EQ(skin.ConstParam("s.loaded")->GetValue(), 1) << skin.AllMessages();
  // The inline text is dropped once the file is chosen, so the two strings never both name a
  // source here.
  EXPECT_STREQ(skin.String("s.innerTESSL")->GetValue(), "");
  // The relative name in the markup reads back as the full path beside the main skin.
  EXPECT_EQ(std::string(skin.String("s.src")->GetValue()), folder.Join("Skins/sub.skin"));
}

TEST_F(SubSkinFiles, StateIsWrittenAsXmlAndReadBack)
{
  CLoadedSkin skin;
  ASSERT_TRUE(LoadMain(skin, std::string("<TESSL_WIDGET id='s' persistent='true' innerTESSL='") + kInlineSkin +
                                 "'/>"))
      << skin.AllMessages();
  DataModel::ICaptureCustomProperty* property = PersistentData(skin, "s.persistent_data");
  ASSERT_NE(property, nullptr);
  // A 0 shows that the entry is there with its starting value; a missing entry would give -1.
  EXPECT_EQ(SavedParam(DataOf(*property).GetState(), "x"), 0);
  // An assertion and not an expectation, because SubSkinParam takes the first sub-skin on the next
  // line.
  ASSERT_EQ(skin.widget.GetSkin().GetSubSkins().size(), 1u);
  SubSkinParam(skin, "x")->SetValue(3);
  // The value is fetched again after the change, since it is through this read that the new
  // parameter value is seen.
  const CSubSkinPersistentData& saved = DataOf(*property);
  EXPECT_EQ(saved.GetSourceKind(), CSubSkinPersistentData::kString);
  EXPECT_EQ(SavedParam(saved.GetState(), "x"), 3) << "a change marks the state for saving";

  Serialization::CXmlDataObject document("SubSkin");
  ASSERT_TRUE(document.WriteObject("value", saved));
  const std::string path = folder.Join("state.xml");
  ASSERT_TRUE(document.SaveToFile(path.c_str()));
  // The shell's status is 0 only if xmllint ran and accepted the file, so the tool has to be
  // installed where the tests run.
  ASSERT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
  for (const char* field : {"srcType", "string", "src", "state"})
    EXPECT_EQ(std::system(("grep -q '" + std::string(field) + "' '" + path + "'").c_str()), 0) << field;

  // The value alone, as the fuzz target of saved states reads it.
  Serialization::CXmlDataObject alone("SubSkin");
  // Here the fields sit at the top of the document, whereas WriteObject above put them under
  // "value". The same value is then written in the binary form too.
  ASSERT_TRUE(saved.SerializeTo(alone));
  ASSERT_TRUE(alone.SaveToFile((std::string(KORVA_TEST_BINARY_DIR) + "/SubSkinState.xml").c_str()));
  Serialization::CMemDataObject binary;
  ASSERT_TRUE(saved.SerializeTo(binary));
  // The buffer is sized before the write, and WriteBinary reports how many bytes it used; only
  // that many go to the file.
  std::vector<uint8_t> bytes(binary.GetBinarySize());
  uint64_t written = 0;
  ASSERT_TRUE(binary.WriteBinary(bytes.data(), written));
  std::ofstream(std::string(KORVA_TEST_BINARY_DIR) + "/SubSkinState.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(written));

  Serialization::CXmlDataObject reread;
  // Reading starts from the file and not from the document in memory, so the value really passes
  // through the XML text.
  ASSERT_TRUE(reread.LoadFromFile(path.c_str()));
  CSubSkinPersistentData restored;
  ASSERT_TRUE(reread.ReadObject("value", restored));
  EXPECT_EQ(restored.GetSourceKind(), CSubSkinPersistentData::kString);
  EXPECT_EQ(restored.GetSource(), saved.GetSource());

  // Restored into another skin: the inline text and its model state.
  CLoadedSkin other;
  // This element has no source of its own, so whatever it shows later can come only from the
  // restored value.
  ASSERT_TRUE(LoadMain(other, "<TESSL_WIDGET id='s' persistent='true'/>")) << other.AllMessages();
  DataModel::ICaptureCustomProperty* target = PersistentData(other, "s.persistent_data");
  ASSERT_NE(target, nullptr);
  // Setting the property loads the sub-skin at once: the parameter "x" does not exist in this skin
  // before this line and is looked up right after it.
  target->SetValue(restored);
  EXPECT_EQ(DataOf(*target).GetSource(), saved.GetSource());
  DataModel::ICaptureParam* x = SubSkinParam(other, "x");
  ASSERT_NE(x, nullptr);
  // The inline skin alone would start "x" at 0, so a 3 proves that the saved state was applied
  // after the text was loaded.
  EXPECT_EQ(x->GetValue(), 3);
  // A change after the restore is saved with the next read.
  x->SetValue(7);
  EXPECT_EQ(SavedParam(DataOf(*target).GetState(), "x"), 7);
}

TEST_F(SubSkinFiles, RestoredFileSourcesStayInsideTheSkinsFolders)
{
  const std::string inside = folder.Join("Skins/sub.skin");
  std::filesystem::create_directories(folder.Join("Skins/Nested"));
  std::ofstream(folder.Join("Skins/Nested/sub.skin")) << kFileSkin;
  // Rows with two fields leave attributes empty. With root_path 'Nested', "../sub.skin" is
  // Skins/Nested/../sub.skin, that is Skins/sub.skin, and loads; "../../sub.skin" climbs to the
  // top folder's copy and is refused.
  const struct
  {
    std::string source;
    bool loads;
    const char* attributes = "";
  } cases[] = {
      {"sub.skin", true},                          // relative to the skin's folder
      {inside, true},                              // absolute, inside
      {"Nested/../sub.skin", true},                // normalised first
      {"../sub.skin", false},                      // ".." never escapes
      {folder.Join("SkinsOther/sub.skin"), false}, // a sibling sharing the prefix
      {"/etc/hostname", false},
      // A root path beside the skin: relative sources start there, and
      // stay inside the skin's folders all the same.
      {"sub.skin", true, "root_path='Nested'"},
      {"../sub.skin", true, "root_path='Nested'"},
      {"../../sub.skin", false, "root_path='Nested'"},
  };
  for (const auto& test : cases)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(LoadMain(skin, std::string("<TESSL_WIDGET id='s' persistent='true' ") + test.attributes +
                                   "/><EXPOSED_OBJECTS object_ids='s.loaded'/>"));
    DataModel::ICaptureCustomProperty* property = PersistentData(skin, "s.persistent_data");
    ASSERT_NE(property, nullptr);
    // Built by hand in place of a value read from a file, with its model state left as
    // constructed; only the kind and the source matter here.
    CSubSkinPersistentData value;
    value.SetSourceKind(CSubSkinPersistentData::kFile);
    value.SetSource(test.source);
    property->SetValue(value);
    EXPECT_EQ(skin.ConstParam("s.loaded")->GetValue(), test.loads ? 1 : 0) << test.source << " " << test.attributes
                                                                           << "\n"
                                                                           << skin.AllMessages();
    // Checked both ways: the message must appear for a refused source and must be absent for an
    // accepted one. It quotes the source as it was given, not the normalised path.
    EXPECT_EQ(skin.Logged(0, test.source + ": sub-skin outside the skin's folders"), !test.loads) << test.source;
  }
}

// An action that does nothing and always connects. The test only asks whether its type can be
// created, never what it does.
class CPingAction : public CBaseCustomAction
{
public:
  void Execute() override {}
  bool Connect(IAppModelConnect&) override { return true; }
  void Disconnect() override {}
  bool HasRunInProgress() const override { return false; }
};

class CPingActionFactory : public CBaseCustomActionFactory
{
public:
  // The factory has no state, so a new one is as good as a copy.
  ICustomActionFactory* Clone() const override { return new CPingActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override { return new CPingAction(); }
};

TEST_F(SubSkinFiles, TheHostsActionTypesReachSubSkinsAtAnyDepth)
{
  const std::string inner = "<SKIN><MODEL><ACTION id='ping' type='Host::Ping'/></MODEL></SKIN>";
  // The attribute is in double quotes, so the single quotes of the nested skin can stay and only
  // its angle brackets are escaped. This makes three levels: the main skin, ping.skin and the
  // inline skin in "deeper".
  std::ofstream(folder.Join("Skins/ping.skin"))
      << "<SKIN><MODEL><ACTION id='ping' type='Host::Ping'/></MODEL><TESSL_WIDGET id='deeper' innerTESSL=\""
      << "&lt;SKIN&gt;&lt;MODEL&gt;&lt;ACTION id='ping' type='Host::Ping'/&gt;&lt;/MODEL&gt;&lt;/SKIN&gt;"
      << "\"/><EXPOSED_OBJECTS object_ids='deeper.loaded'/></SKIN>";
  // The run without the type comes first and shows that the same skins fail when nothing is
  // registered, so the second run's success is due to the registration.
  for (const bool hostType : {false, true})
  {
    CLoadedSkin skin;
    if (hostType)
    {
      // The type has to be registered before LoadMain, because the actions are made while the
      // skins load.
      ASSERT_TRUE(skin.loader->GetHandler().GetModelFactory().AddCustomAction("Host::Ping", new CPingActionFactory(),
                                                                              true));
    }
    // An unknown type two files down makes the load of the main skin itself fail, not just that of
    // the sub-skin.
    EXPECT_EQ(LoadMain(skin, "<TESSL_WIDGET id='s' src='ping.skin'/><EXPOSED_OBJECTS object_ids='s.loaded'/>"),
              hostType)
        << skin.AllMessages();
    EXPECT_EQ(skin.Logged(0, "Host::Ping: unkown action type"), !hostType) << skin.AllMessages();
    if (!hostType)
      continue;
    EXPECT_EQ(skin.ConstParam("s.loaded")->GetValue(), 1);
    // "deeper.loaded" is exposed by ping.skin, so it is looked up in that sub-skin's model and not
    // in the main one.
    CGUISubSkinLightWidget* sub = skin.widget.GetSkin().GetSubSkins().at(0);
    Runtime::IDynamicObject* object = sub->GetSkinData().GetModel().GetObjects().GetObject("deeper.loaded");
    ASSERT_NE(object, nullptr) << skin.AllMessages();
    const auto* deeper = static_cast<DataModel::IConstCaptureParam*>(
        object->GetInterface(Runtime::TInterfaceTraits<DataModel::IConstCaptureParam>::GetInterfaceId()));
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->GetValue(), 1) << "the sub-skin's own sub-skin knows the type too";
  }
}

TEST_F(SubSkinFiles, MessageOptionsReportFileAndFallbackReachTheSubSkin)
{
  // Markup that breaks off inside a tag, so it cannot be parsed.
  std::ofstream(folder.Join("Skins/broken.skin")) << "<SKIN><TEXT";
  const std::string report = folder.Join("Skins/report.txt");
  const struct
  {
    const char* attributes;
    const char* written; // the exposed string written with a broken source
    double loaded;
    std::size_t alerts;
    bool reportFile;
  } cases[] = {
      // A broken text falls back to the element's own file only when asked.
      {"src='sub.skin' fallback_to_default='true'", "s.innerTESSL", 1, 1, false},
      {"src='sub.skin'", "s.innerTESSL", 0, 1, false},
      // Without a file of its own, a broken file has nothing to fall back on;
      // its report goes to the file beside the skin, not to the screen.
      {"innerTESSL='&lt;SKIN/&gt;' show_messages='false' log_file_path='report.txt'", "s.src", 0, 0, true},
  };
  for (const auto& test : cases)
  {
    // A report left by an earlier row would make the check at the end of the loop meaningless.
    std::filesystem::remove(report);
    CLoadedSkin skin;
    ASSERT_TRUE(LoadMain(skin, std::string("<TESSL_WIDGET id='s' ") + test.attributes +
                                   "/><EXPOSED_OBJECTS object_ids='s.loaded;s.src;s.innerTESSL'/>"))
        << skin.AllMessages();
    // Every row starts with a working sub-skin, so a 0 found later is the result of the broken
    // write.
    ASSERT_EQ(skin.ConstParam("s.loaded")->GetValue(), 1) << test.attributes;
    // The alerts are kept by one shared instance, so they are cleared right before the write to
    // count only those it causes.
    Platform::NativeGUI::COffscreenGUI::GetInstance().ClearShownAlerts();
    // The source string takes a file name, the inline string the markup itself; both lead to the
    // same cut-off text.
    skin.String(test.written)->SetValue(std::string(test.written) == "s.src" ? "broken.skin" : "<SKIN><TEXT");
    EXPECT_EQ(skin.ConstParam("s.loaded")->GetValue(), test.loaded) << test.attributes;
    // In the first row the fallback loads and one alert is still shown: falling back does not hide
    // the error.
    EXPECT_EQ(Platform::NativeGUI::COffscreenGUI::GetInstance().GetShownAlerts().size(), test.alerts)
        << test.attributes;
    EXPECT_EQ(std::filesystem::exists(report), test.reportFile) << test.attributes;
  }
}

TEST(SubSkinState, SavedStatesMakeTheirValueByClassId)
{
  // As a saved state names it: the class id and the property value's
  // interface id; any other pair makes nothing.
  const char* const classId = "{C01F507E-1AD7-494C-819F-CD269B04257B}";
  const char* const interfaceId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
  // The ids are compared as literal text because saved states carry them; a changed id would leave
  // older states without a class to make.
  EXPECT_STREQ(CSubSkinPersistentData::GetClassId(), classId);
  // The untyped pointer stands for the interface that was asked for, so it is cast to that
  // interface first. The concrete class is then reached through GetInterface and not by a second
  // cast.
  void* made = Runtime::CreateObject(classId, interfaceId);
  ASSERT_NE(made, nullptr);
  auto* value = static_cast<DataModel::Objects::IDynamicPropertyValue*>(made);
  const auto* data = static_cast<const CSubSkinPersistentData*>(value->GetInterface(classId));
  ASSERT_NE(data, nullptr);
  // A new value is of the file kind with an empty source.
  EXPECT_EQ(data->GetSourceKind(), CSubSkinPersistentData::kFile);
  EXPECT_TRUE(data->GetSource().empty());
  auto* factory =
      dynamic_cast<Runtime::TObjectFactory<CSubSkinPersistentData, DataModel::Objects::IDynamicPropertyValue>*>(
          Runtime::GetObjectFactory(classId, interfaceId));
  ASSERT_NE(factory, nullptr);
  // The order matters: the refused call must leave the object alive, as the next call deletes it.
  EXPECT_FALSE(factory->DestroyObject(classId, made)) << "a foreign interface id deletes nothing";
  EXPECT_TRUE(factory->DestroyObject(interfaceId, made));
  // The class id is no interface id and the other way round, so using either one twice finds no
  // factory.
  EXPECT_EQ(Runtime::CreateObject(classId, classId), nullptr);
  EXPECT_EQ(Runtime::CreateObject(interfaceId, interfaceId), nullptr);
}

TEST(SubSkinState, ReadingNeedsSourceAndStateUnlessIncremental)
{
  Serialization::CXmlDataObject document;
  ASSERT_TRUE(document.WriteString("srcType", "file"));
  CSubSkinPersistentData data;
  // Starts from the other kind, so that kFile afterwards shows srcType was read.
  data.SetSourceKind(CSubSkinPersistentData::kString);
  EXPECT_FALSE(data.DeSerializeFrom(document)) << "no src, no state";
  // A failed read is not rolled back: the kind read before the missing fields stays changed.
  EXPECT_EQ(data.GetSourceKind(), CSubSkinPersistentData::kFile);
  Serialization::CXmlDataObject odd;
  // The kind is a word the reader does not know, while src and state are present, so the read
  // succeeds. The kind remains kFile from the read above and the source becomes "a".
  ASSERT_TRUE(odd.WriteString("srcType", "socket"));
  ASSERT_TRUE(odd.WriteString("src", "a"));
  ASSERT_TRUE(odd.WriteObject("state", CModelState()));
  EXPECT_TRUE(data.DeSerializeFrom(odd));
  EXPECT_EQ(data.GetSourceKind(), CSubSkinPersistentData::kFile) << "an unknown kind leaves it";
  EXPECT_EQ(data.GetSource(), "a");
}
} // namespace
} // namespace Korva::AppEngine
