/*
 * Exercises the clipboard from format names up to text and file URLs. Names that are no valid
 * pasteboard type are stored under an encoded "dyn." type and come back decoded when the formats
 * are listed. The text and file helpers sit on the same SetData and GetData, so the tests write
 * with one layer and read with the other. Fixture tests use a private pasteboard; the last test
 * uses the shared one and clears it before and after.
 */
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"

#include "Platform/AppKit/CPasteboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::System {
namespace {
// Takes ownership of the array and frees it with delete[], so pass only text the caller must free,
// and only once. Null becomes "<null>", which lets a refused result be compared like any other
// string.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : std::string("<null>");
}

// Copies each name into a string, since the iterator that hands out the pointers is destroyed on
// return.
std::vector<std::string> Formats(IClipboard& clipboard)
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(clipboard.CreateFormatsIterator());
  std::vector<std::string> names;
  for (formats->Start(); !formats->IsDone(); formats->Next())
    names.push_back(formats->GetCurrent());
  return names;
}

std::string Data(IClipboard& clipboard, const char* format)
{
  std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(format));
  if (!buffer)
    return "<none>";
  return std::string(static_cast<const char*>(buffer->GetData()), static_cast<size_t>(buffer->GetSize()));
}

// Each test works on a pasteboard of its own.
class ClipboardTest : public testing::Test
{
protected:
  // The creator's reference is released once the clipboard has been built on the pasteboard. The
  // tests go on using the clipboard, so it has to keep the pasteboard alive itself.
  ClipboardTest() : m_pasteboard(Platform::CPasteboard::Create()), m_clipboard(m_pasteboard)
  {
    m_pasteboard->Release();
  }

  // Has to stay declared before m_clipboard: members are initialised in declaration order, and the
  // clipboard is built from this pointer.
  Platform::CPasteboard* m_pasteboard;
  CClipboard m_clipboard;
};
} // namespace

TEST(ClipboardFormats, MapsFormatNamesToPasteboardTypesAndBack)
{
  for (const char* identifier : {"public.utf8-plain-text", "public.file-url", "com.vantrel.preset", "9a.b-c"})
    EXPECT_EQ(Take(ToPasteboardType(identifier)), identifier);
  // One dot is not enough to pass unchanged: "a_b.c" is encoded for its underscore, ".leading" for
  // its empty first part. The encoded type must use only lower-case letters, digits, dots and
  // hyphens, and decode to the exact name, case and UTF-8 bytes included.
  for (const char* name : {"_VantrelAudio_-[K]-{1234}", "NoDot", "with space.x", "a_b.c", ".leading", "ü.x"})
  {
    const std::string type = Take(ToPasteboardType(name));
    EXPECT_TRUE(type.starts_with("dyn.")) << name << " became " << type;
    EXPECT_EQ(type.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-"), std::string::npos) << type;
    EXPECT_EQ(Take(FromPasteboardType(type.c_str())), name);
  }
  EXPECT_EQ(ToPasteboardType(nullptr), nullptr);
  // Null means "not an encoded name": a plain type, a bare prefix, or a tail that does not decode.
  for (const char* notDynamic : {"public.data", "", "dyn.", "dyn.k4", "dyn.kzz", "dyn.k00", "dyn x"})
    EXPECT_EQ(FromPasteboardType(notDynamic), nullptr) << notDynamic;
  EXPECT_EQ(FromPasteboardType(nullptr), nullptr);
}

TEST_F(ClipboardTest, KeepsDataPerFormatAndListsTheStoredNames)
{
  EXPECT_TRUE(Formats(m_clipboard).empty());
  const int before = m_clipboard.GetChangeCount();
  EXPECT_TRUE(m_clipboard.SetData("abc", 3, "_Vendor_-[K]-T"));
  EXPECT_TRUE(m_clipboard.SetData("\0\1\2", 3, "public.data"));
  // A second write to a format replaces its data and leaves the other formats alone. The list
  // further down therefore shows this name once, still in first place.
  EXPECT_TRUE(m_clipboard.SetData("xyz", 3, "_Vendor_-[K]-T"));
  EXPECT_GT(m_clipboard.GetChangeCount(), before);

  EXPECT_TRUE(m_clipboard.IsFormatAvailable("_Vendor_-[K]-T"));
  EXPECT_FALSE(m_clipboard.IsFormatAvailable("_Vendor_-[K]-U"));
  EXPECT_FALSE(m_clipboard.IsFormatAvailable(nullptr));
  EXPECT_EQ(Data(m_clipboard, "_Vendor_-[K]-T"), "xyz");
  // The length is given because a string built from the bare literal would end at its leading zero
  // byte.
  EXPECT_EQ(Data(m_clipboard, "public.data"), std::string("\0\1\2", 3));
  EXPECT_EQ(Data(m_clipboard, "missing.format"), "<none>");
  EXPECT_EQ(m_clipboard.GetData(nullptr), nullptr);
  EXPECT_FALSE(m_clipboard.SetData("x", 1, nullptr));
  EXPECT_FALSE(m_clipboard.SetData(nullptr, 4, "public.data"));
  EXPECT_EQ(Formats(m_clipboard), (std::vector<std::string>{"_Vendor_-[K]-T", "public.data"}));

  // A buffer already handed out keeps its bytes when the clipboard changes.
  std::unique_ptr<Core::IConstBuffer> held(m_clipboard.GetData("public.data"));
  const int beforeClear = m_clipboard.GetChangeCount();
  EXPECT_TRUE(m_clipboard.Clear());
  EXPECT_GT(m_clipboard.GetChangeCount(), beforeClear);
  EXPECT_TRUE(Formats(m_clipboard).empty());
  EXPECT_EQ(held->GetSize(), 3);
  EXPECT_EQ(std::memcmp(held->GetData(), "\0\1\2", 3), 0);
}

TEST_F(ClipboardTest, FormatsIteratorWalksASnapshot)
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> empty(m_clipboard.CreateFormatsIterator());
  empty->Start();
  EXPECT_TRUE(empty->IsDone());
  // With nothing to point at, GetCurrent gives an empty string and not null, so a caller may read
  // it without a check.
  EXPECT_STREQ(empty->GetCurrent(), "");

  m_clipboard.SetData("1", 1, "one.x");
  m_clipboard.SetData("2", 1, "two.x");
  std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(m_clipboard.CreateFormatsIterator());
  // Stored after the iterator was created, so the walk below ends after "two.x".
  m_clipboard.SetData("3", 1, "three.x");
  formats->Start();
  EXPECT_STREQ(formats->GetCurrent(), "one.x");
  formats->Next();
  EXPECT_STREQ(formats->GetCurrent(), "two.x");
  formats->Next();
  EXPECT_TRUE(formats->IsDone());
  EXPECT_STREQ(formats->GetCurrent(), "");
  // Stepping past the end is harmless and leaves the iterator done.
  formats->Next();
  EXPECT_TRUE(formats->IsDone());
  formats->Start();
  // Close ends a walk that has just been restarted, with both names still ahead of it.
  formats->Close();
  EXPECT_TRUE(formats->IsDone());
}

TEST_F(ClipboardTest, PlainText)
{
  EXPECT_FALSE(HasClipboardText(m_clipboard));
  // A non-null junk value shows that a failed read sets the pointer to null instead of leaving it
  // untouched.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_FALSE(GetClipboardText(m_clipboard, text));
  EXPECT_EQ(text, nullptr);

  // Empty text still counts as text: the format is present with zero bytes, and reading it
  // succeeds.
  EXPECT_TRUE(SetClipboardText(m_clipboard, ""));
  EXPECT_TRUE(HasClipboardText(m_clipboard));
  EXPECT_EQ(Data(m_clipboard, GetTextClipboardFormat()), "");
  EXPECT_TRUE(GetClipboardText(m_clipboard, text));
  EXPECT_EQ(Take(text), "");

  EXPECT_TRUE(SetClipboardText(m_clipboard, "Grüße\nzwei"));
  EXPECT_EQ(Data(m_clipboard, "public.utf8-plain-text"), "Grüße\nzwei");
  EXPECT_TRUE(GetClipboardText(m_clipboard, text));
  EXPECT_EQ(Take(text), "Grüße\nzwei");
}

TEST_F(ClipboardTest, FileURLs)
{
  // Escaping works on UTF-8 bytes, so "ü" (C3 BC) becomes "%C3%BC", while "/" stays as the
  // separator. "%" itself must become "%25", or "100%" would not survive the way back.
  const struct
  {
    const char* path;
    const char* url;
  } cases[] = {
      {"/Music/Take 1.wav", "file:///Music/Take%201.wav"},
      {"/a/100%/#b?c", "file:///a/100%25/%23b%3Fc"},
      {"/Grüße", "file:///Gr%C3%BC%C3%9Fe"},
      {"/", "file:///"},
  };
  for (const auto& c : cases)
  {
    ASSERT_TRUE(SetClipboardFileURL(m_clipboard, c.path));
    EXPECT_TRUE(HasClipboardFileURL(m_clipboard));
    EXPECT_EQ(Data(m_clipboard, GetFileURLClipboardFormat()), c.url);
    char* path = nullptr;
    EXPECT_TRUE(GetClipboardFileURL(m_clipboard, path));
    EXPECT_EQ(Take(path), c.path);
  }
  EXPECT_FALSE(SetClipboardFileURL(m_clipboard, nullptr));
  EXPECT_FALSE(SetClipboardFileURL(m_clipboard, ""));

  // URLs as other programs may write them. An empty host and "localhost" are accepted, a query or
  // fragment is cut off, and a trailing slash is dropped. An escaped zero byte is refused, as it
  // would cut short a path handed out as a C string.
  const struct
  {
    const char* url;
    const char* path; // null: refused
  } foreign[] = {
      {"file://localhost/etc/x", "/etc/x"},
      {"file:///folder/", "/folder"},
      {"file:///a%2Fb", "/a/b"},
      {"file:///x?query#part", "/x"},
      // A drop from a file manager: a "text/uri-list", whose first file is taken.
      {"file:///Music/Take%201.wav\r\nfile:///Music/b.wav\r\n", "/Music/Take 1.wav"},
      {"# dragged from the desktop\r\nfile:///%E6%97%A5%E6%9C%AC/a.flac\r\n", "/\xE6\x97\xA5\xE6\x9C\xAC/a.flac"},
      {"file:///x.wav\n", "/x.wav"},
      {"\r\n# only a comment\r\n", nullptr},
      {"file:///evil%00.txt", nullptr},
      {"file:///broken%4", nullptr},
      {"file:///broken%zz", nullptr},
      {"http://host/x", nullptr},
      {"file://otherhost/x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : foreign)
  {
    // Stores the raw bytes through SetData, since SetClipboardFileURL would only produce
    // well-formed URLs. The terminator is not counted, so the reader has to rely on the buffer's
    // size.
    m_clipboard.SetData(c.url, static_cast<int>(std::strlen(c.url)), GetFileURLClipboardFormat());
    char* path = reinterpret_cast<char*>(1);
    EXPECT_EQ(GetClipboardFileURL(m_clipboard, path), c.path != nullptr) << c.url;
    EXPECT_EQ(Take(path), c.path ? c.path : "<null>") << c.url;
  }
}

TEST_F(ClipboardTest, FileURLsAgreeWithPython)
{
  if (std::system("command -v python3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not available";
  // The path goes to the shell in single quotes, which keep "$", "&" and "*" literal; it must not
  // contain a single quote itself.
  const std::string path = "/tmp/a b/ü~x_y-z.(1)&;=,@!$+*%#?";
  ASSERT_TRUE(SetClipboardFileURL(m_clipboard, path.c_str()));
  const std::string command =
      "python3 -c 'import pathlib,sys; print(pathlib.PurePosixPath(sys.argv[1]).as_uri())' '" + path + "'";
  // pclose as the deleter also closes the pipe when an assertion below leaves the test early.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  char line[1024] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe.get()), nullptr);
  std::string expected(line);
  // Drops the newline that print adds.
  expected.pop_back();
  EXPECT_EQ(Data(m_clipboard, GetFileURLClipboardFormat()), expected);
}

TEST(CClipboard, TheInstanceIsTheGeneralPasteboard)
{
  CClipboard& shared = CClipboard::GetInstance();
  EXPECT_EQ(&shared, &CClipboard::GetInstance());
  // A default-constructed clipboard is a separate object on the same pasteboard, so what it writes
  // is readable through the shared instance.
  CClipboard general;
  shared.Clear();
  EXPECT_TRUE(SetClipboardText(general, "shared"));
  char* text = nullptr;
  EXPECT_TRUE(GetClipboardText(shared, text));
  EXPECT_EQ(Take(text), "shared");
  shared.Clear();
}
} // namespace Korva::System
