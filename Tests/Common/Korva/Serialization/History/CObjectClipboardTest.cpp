/*
 * Tests copying objects to the system clipboard and getting them back. An object writes itself
 * into a compact XML document, which is stored under a format name built from a fixed prefix, a
 * kind and a type id. Pasting finds an entry by that name, parses it and lets an existing object
 * read the values, while creating also needs the class named in the document to be registered with
 * the object factories. The fixture supplies the pasteboard, the registration and raw access to
 * the entries, so that tests can inspect what was stored or plant entries of their own.
 */
#include "Korva/Serialization/History/CObjectClipboard.h"

#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Platform/AppKit/CPasteboard.h"

#include "Common/Korva/Serialization/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {
const char kPatchInterfaceId[] = "{6F1C2A44-0B7E-4C51-9A3D-2E8F5B7C1D90}";
const char kPatchClassId[] = "{A3E9D2B1-5C47-4F08-8B6A-9D1E3F2C4A75}";
// No factory is registered for this interface here, so requests for it must be refused.
const char kOtherInterfaceId[] = "{0D4B8E21-7A3C-4E95-B1F6-3C2A9E8D5B47}";

// The virtual destructor lets the tests delete a created CPatch through an IPatch pointer.
class IPatch
{
public:
  static const char* GetInterfaceId() { return kPatchInterfaceId; }
  static const char* GetInterfaceName() { return "IPatch"; }
  virtual ~IPatch() = default;
};

// A small preset-like object: a name and a gain, copied with its class.
class CPatch : public virtual ITypeSerializable, public IPatch
{
public:
  static const char* GetClassId() { return kPatchClassId; }
  // Gives the same id as GetClassId, but from an instance. A typed copy made without an explicit
  // type is stored under this id.
  const char* GetTypeId() const override { return kPatchClassId; }

  // m_canWrite is tested last, so a failing object has already written both values. That shows a
  // copy is dropped even when its document was partly filled.
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    m_seenContext = stream.GetContext();
    return stream.WriteString("name", m_name.c_str()) && stream.WriteInt("gain", m_gain) && m_canWrite;
  }
  // Reads into locals and assigns only once both values were found, so a refused or failed paste
  // leaves the object as it was. Several tests rely on the name still being "init".
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    m_seenContext = stream.GetContext();
    char* name = nullptr;
    int gain = 0;
    if (!stream.ReadString("name", name) || !stream.ReadInt("gain", gain))
      return false;
    std::unique_ptr<char[]> owned(name);
    m_name = name ? name : "";
    m_gain = gain;
    return true;
  }

  std::string m_name = "init";
  int m_gain = 0;
  bool m_canWrite = true;
  // Mutable because SerializeTo is const. Only the address is kept for comparison; it is not
  // followed.
  mutable const void* m_seenContext = nullptr;
};

// The same values without a class: copied untyped.
class CPlainPatch : public virtual ISerialize
{
public:
  // Keeps a reference, so the patch must outlive this object. It has no GetTypeId, which is what
  // makes the copy untyped.
  explicit CPlainPatch(CPatch& patch) : m_patch(patch) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return m_patch.SerializeTo(stream); }

private:
  CPatch& m_patch;
};

// Evaluates an XPath expression with xmllint. The expression is put between single quotes for the
// shell, so it must not contain one itself. The exit status is not examined; a failed query shows
// as a result that differs from the expected one.
std::string XmlQuery(const std::string& document, const std::string& expression)
{
  int status = 0;
  std::string output =
      Testing::RunOnTemporaryFile(document, "xmllint --xpath '" + expression + "' ", " 2>/dev/null", status);
  // Drops the newline that ends the printed result, so that "1\n" compares equal to "1".
  if (!output.empty() && output.back() == '\n')
    output.pop_back();
  return output;
}

class ObjectClipboard : public testing::Test
{
protected:
  // Members are built in the order they are declared: the pasteboard first, then the system
  // clipboard on top of it, then the object clipboard on top of that. Reordering the declarations
  // would hand an unbuilt member to the next one.
  ObjectClipboard() : m_pasteboard(Platform::CPasteboard::Create()), m_system(m_pasteboard), m_clipboard(m_system)
  {
    // Gives up the fixture's own reference, after m_system was built from the pasteboard. The
    // tests do not use m_pasteboard after this.
    m_pasteboard->Release();
  }

  // The registry is shared by the whole process, so each test registers the class and TearDown
  // takes it out again.
  void SetUp() override { Runtime::RegisterObjectFactory(kPatchClassId, kPatchInterfaceId, &s_factory); }
  void TearDown() override { Runtime::UnregisterObjectFactory(kPatchClassId, kPatchInterfaceId); }

  // Lists the format names in the order the iterator gives them. The iterator is owned here, and
  // the names are copied into strings so that the list does not depend on it.
  std::vector<std::string> Formats()
  {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(m_system.CreateFormatsIterator());
    std::vector<std::string> names;
    for (formats->Start(); !formats->IsDone(); formats->Next())
      names.push_back(formats->GetCurrent());
    return names;
  }

  // The bytes stored under a format, terminator included.
  std::string Entry(const std::string& format)
  {
    // Passing the size keeps zero bytes in the result, so tests can look for the terminator. A
    // missing format gives an empty string.
    std::unique_ptr<Core::IConstBuffer> data(m_system.GetData(format.c_str()));
    return data ? std::string(static_cast<const char*>(data->GetData()), static_cast<size_t>(data->GetSize()))
                : std::string();
  }

  // Stores the exact bytes of the text under a format, going around the object clipboard. No
  // terminator is added; a test that wants one appends it to the text.
  void PutText(const char* format, const std::string& text)
  {
    m_system.SetData(text.data(), static_cast<int>(text.size()), format);
  }

  // Static because the registry is given its address, which must stay valid for as long as the
  // class is registered.
  static Runtime::TObjectFactory<CPatch, IPatch> s_factory;
  Platform::CPasteboard* m_pasteboard;
  System::CClipboard m_system;
  CObjectClipboard m_clipboard;
};

Runtime::TObjectFactory<CPatch, IPatch> ObjectClipboard::s_factory;
} // namespace

TEST(MakeClipboardType, JoinsPrefixKindAndType)
{
  // Starts with a text to show that the result replaces it instead of being appended.
  Core::CCharString out("old");
  MakeClipboardType("{T}", "Kind", out);
  EXPECT_EQ(out, "_VantrelAudio_-[Kind]-{T}");
  // Null parts become empty, while the brackets and dashes stay.
  MakeClipboardType(nullptr, nullptr, out);
  EXPECT_EQ(out, "_VantrelAudio_-[]-");
}

TEST_F(ObjectClipboard, UntypedCopyIsOneXmlEntryOfTheKind)
{
  CPatch patch;
  patch.m_name = "Warm <Pad> & \"more\"";
  patch.m_gain = -6;
  // Neither the call nor the object gives a type, so the format name ends right after the last
  // dash.
  ASSERT_TRUE(m_clipboard.Copy(CPlainPatch(patch), nullptr, "K"));
  ASSERT_EQ(Formats(), (std::vector<std::string>{"_VantrelAudio_-[K]-"}));

  const std::string entry = Entry("_VantrelAudio_-[K]-");
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(entry.back(), '\0') << "stored with its terminator";
  // The first zero byte is also the last byte, so there is exactly one.
  EXPECT_EQ(entry.find('\0'), entry.size() - 1);
  EXPECT_EQ(entry.find('\n'), std::string::npos) << "a compact document: " << entry;
  // The structure is checked only where xmllint is installed; the other checks do not need it.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
  {
    const std::string document = entry.substr(0, entry.size() - 1);
    EXPECT_EQ(XmlQuery(document, "name(/*)"), "ClipboardData");
    EXPECT_EQ(XmlQuery(document, "count(/ClipboardData/Data)"), "1");
    // No DataType anywhere: an untyped copy does not name a class.
    EXPECT_EQ(XmlQuery(document, "count(//@DataType)"), "0");
    // XPath returns the unescaped value, so it can be compared with the original name, markup
    // characters included.
    EXPECT_EQ(XmlQuery(document, "string(/ClipboardData/Data/@name)"), patch.m_name);
  }

  EXPECT_TRUE(m_clipboard.CanPaste(nullptr, "K"));
  // A null type or kind in a request matches whatever the entry has, but a type that is given does
  // not match an entry without one.
  EXPECT_TRUE(m_clipboard.CanPaste(nullptr, nullptr));
  EXPECT_FALSE(m_clipboard.CanPaste(nullptr, "L"));
  EXPECT_FALSE(m_clipboard.CanPaste("{X}", "K"));

  CPatch pasted;
  EXPECT_TRUE(m_clipboard.Paste(pasted, nullptr, "K"));
  EXPECT_EQ(pasted.m_name, patch.m_name);
  EXPECT_EQ(pasted.m_gain, -6);
  // The same entry that pasted into an existing object cannot create one, because nothing in it
  // says which class to make.
  EXPECT_FALSE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "K"));
  EXPECT_EQ(m_clipboard.CreatePastedObject(kPatchInterfaceId, "K"), nullptr);
}

TEST_F(ObjectClipboard, TypedCopyCanBeCreatedAgain)
{
  CPatch patch;
  patch.m_name = "Lead";
  patch.m_gain = 3;
  ASSERT_TRUE(m_clipboard.Copy(patch, nullptr, "Preset"));
  const std::string format = std::string("_VantrelAudio_-[Preset]-") + kPatchClassId;
  ASSERT_EQ(Formats(), (std::vector<std::string>{format}));
  // The class id is in the format name and also inside the document.
  EXPECT_NE(Entry(format).find(std::string("DataType=\"") + kPatchClassId + "\""), std::string::npos);

  // The class is registered for the interface, so both ids fit.
  EXPECT_TRUE(m_clipboard.CanPaste(kPatchClassId, "Preset"));
  EXPECT_TRUE(m_clipboard.CanPaste(kPatchInterfaceId, "Preset"));
  EXPECT_TRUE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "Preset"));
  EXPECT_FALSE(m_clipboard.CanCreatePastedObject(kOtherInterfaceId, "Preset"));
  EXPECT_FALSE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "Other"));

  // The result is cast to the interface that was asked for, not to CPatch. CPatch has more than
  // one base, so the two addresses can differ; the dynamic_cast below finds the whole object.
  std::unique_ptr<IPatch> created(static_cast<IPatch*>(m_clipboard.CreatePastedObject(kPatchInterfaceId, "Preset")));
  ASSERT_NE(created, nullptr);
  CPatch* createdPatch = dynamic_cast<CPatch*>(created.get());
  ASSERT_NE(createdPatch, nullptr);
  EXPECT_TRUE(m_clipboard.Paste(*createdPatch, kPatchInterfaceId, "Preset"));
  EXPECT_EQ(createdPatch->m_name, "Lead");
  EXPECT_EQ(createdPatch->m_gain, 3);
  EXPECT_EQ(m_clipboard.CreatePastedObject(kOtherInterfaceId, "Preset"), nullptr);
}

TEST_F(ObjectClipboard, TypedCopyUnderAnInterfaceIdNamesItsClassInside)
{
  CPatch patch;
  // An explicit type takes the place of the class id in the format name. The class to create can
  // then come only from the document.
  ASSERT_TRUE(m_clipboard.Copy(patch, kPatchInterfaceId, "Slot"));
  EXPECT_EQ(Formats(), (std::vector<std::string>{std::string("_VantrelAudio_-[Slot]-") + kPatchInterfaceId}));
  EXPECT_TRUE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "Slot"));
  std::unique_ptr<IPatch> created(static_cast<IPatch*>(m_clipboard.CreatePastedObject(kPatchInterfaceId, "Slot")));
  EXPECT_NE(dynamic_cast<CPatch*>(created.get()), nullptr);

  // Once the class is gone from the registry nothing can be created.
  Runtime::UnregisterObjectFactory(kPatchClassId, kPatchInterfaceId);
  EXPECT_FALSE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "Slot"));
  EXPECT_EQ(m_clipboard.CreatePastedObject(kPatchInterfaceId, "Slot"), nullptr);
  // Pasting into an existing object still works, as the requested id is the one in the format name
  // and no factory is needed.
  EXPECT_TRUE(m_clipboard.CanPaste(kPatchInterfaceId, "Slot"));
}

TEST_F(ObjectClipboard, RefusesDataOfAnotherType)
{
  CPatch patch;
  patch.m_name = "copied";
  // An explicit type can also be given for an object that has none of its own.
  ASSERT_TRUE(m_clipboard.Copy(CPlainPatch(patch), "{TYPE-A}", "K"));
  CPatch target;
  EXPECT_FALSE(m_clipboard.CanPaste("{TYPE-B}", "K"));
  EXPECT_FALSE(m_clipboard.Paste(target, "{TYPE-B}", "K"));
  EXPECT_EQ(target.m_name, "init");
  // The type fits here but the kind does not, and both must.
  EXPECT_FALSE(m_clipboard.Paste(target, "{TYPE-A}", "Other"));
  EXPECT_TRUE(m_clipboard.Paste(target, "{TYPE-A}", "K"));
  EXPECT_EQ(target.m_name, "copied");
}

TEST_F(ObjectClipboard, OnlyOurPrefixMatches)
{
  // Three near misses: the prefix not at the start, another prefix, and a kind without its closing
  // bracket. The documents hold both values a CPatch needs, so it must be the format name that
  // rules them out.
  PutText("x_VantrelAudio_-[K]-T", "<ClipboardData><Data name=\"a\" gain=\"1\"/></ClipboardData>");
  PutText("Other-[K]-T", "<ClipboardData><Data name=\"a\" gain=\"1\"/></ClipboardData>");
  PutText("_VantrelAudio_-[K", "<ClipboardData><Data name=\"a\" gain=\"1\"/></ClipboardData>");
  CPatch target;
  EXPECT_FALSE(m_clipboard.CanPaste(nullptr, nullptr));
  EXPECT_FALSE(m_clipboard.Paste(target, nullptr, nullptr));
  EXPECT_FALSE(m_clipboard.CanCreatePastedObject("T", nullptr));
}

TEST_F(ObjectClipboard, PasteTakesTheFirstMatchEvenWhenItIsBroken)
{
  // Both entries match kind "K" and the broken one was put first. Paste with no type stops at it
  // and fails instead of going on to the second; asking for type "B" passes over it.
  PutText("_VantrelAudio_-[K]-A", "<ClipboardData><Data name=");
  PutText("_VantrelAudio_-[K]-B", std::string("<ClipboardData><Data name=\"ok\" gain=\"2\"/></ClipboardData>") + '\0');
  CPatch target;
  EXPECT_FALSE(m_clipboard.Paste(target, nullptr, "K"));
  EXPECT_EQ(target.m_name, "init");
  EXPECT_TRUE(m_clipboard.Paste(target, "B", "K"));
  EXPECT_EQ(target.m_name, "ok");
}

TEST_F(ObjectClipboard, HostileEntriesFailCleanly)
{
  CPatch target;
  // The format fits every request below, so a refusal must come from the content.
  const std::string format = std::string("_VantrelAudio_-[K]-") + kPatchInterfaceId;
  const std::vector<std::string> entries = {
      "",
      std::string(1, '\0'),
      "not xml at all",
      "<ClipboardData><Data gain=\"x\"/></ClipboardData>",
      "<ClipboardData/>",
      std::string("<ClipboardData DataType=\"") + kPatchClassId + "\"><Data name=\"\xff\xfe\" gain=\"1\"/>",
      std::string(100000, '<'),
  };
  for (const std::string& entry : entries)
  {
    // Leaves one entry at a time, otherwise an earlier one would be the first match.
    m_system.Clear();
    PutText(format.c_str(), entry);
    // The message is cut to 60 characters because the last entry is 100000 long.
    EXPECT_FALSE(m_clipboard.Paste(target, kPatchInterfaceId, "K")) << entry.substr(0, 60);
    EXPECT_EQ(m_clipboard.CreatePastedObject(kPatchInterfaceId, "K"), nullptr) << entry.substr(0, 60);
    EXPECT_FALSE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "K")) << entry.substr(0, 60);
  }
  // One target served all the entries, so a value taken from any of them would show here.
  EXPECT_EQ(target.m_name, "init");

  // The values fit a given object, but the named class cannot be created.
  m_system.Clear();
  PutText(format.c_str(), "<ClipboardData DataType=\"{NOT-REGISTERED}\"><Data name=\"n\" gain=\"1\"/></ClipboardData>");
  EXPECT_EQ(m_clipboard.CreatePastedObject(kPatchInterfaceId, "K"), nullptr);
  EXPECT_FALSE(m_clipboard.CanCreatePastedObject(kPatchInterfaceId, "K"));
  // Pasting does not look up the class named in the document. This entry has no terminator either,
  // and still reads.
  EXPECT_TRUE(m_clipboard.Paste(target, kPatchInterfaceId, "K"));
}

TEST_F(ObjectClipboard, FailedCopyPutsNothingAndCopyKeepsOtherEntries)
{
  System::SetClipboardText(m_system, "kept");
  CPatch failing;
  failing.m_canWrite = false;
  EXPECT_FALSE(m_clipboard.Copy(failing, nullptr, "K"));
  // The failed copy neither added an entry nor removed the text that was there.
  EXPECT_EQ(Formats(), (std::vector<std::string>{"public.utf8-plain-text"}));

  CPatch patch;
  EXPECT_TRUE(m_clipboard.Copy(patch, nullptr, "K"));
  // A copy adds its entry beside the text instead of replacing it, while Clear removes both.
  EXPECT_EQ(Formats().size(), 2u);
  EXPECT_TRUE(m_clipboard.Clear());
  EXPECT_TRUE(Formats().empty());
}

TEST_F(ObjectClipboard, EveryDocumentSeesTheContext)
{
  // Compared by address, so the streams must hand on this very pointer, for writing as for
  // reading.
  const int context = 42;
  m_clipboard.SetContext(&context);
  CPatch patch;
  ASSERT_TRUE(m_clipboard.Copy(patch, nullptr, "K"));
  EXPECT_EQ(patch.m_seenContext, &context);
  CPatch target;
  ASSERT_TRUE(m_clipboard.Paste(target, nullptr, "K"));
  EXPECT_EQ(target.m_seenContext, &context);
}
} // namespace Korva::Serialization
