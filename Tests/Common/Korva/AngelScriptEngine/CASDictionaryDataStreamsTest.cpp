/*
 * Checks the two data streams that expose a script dictionary as a serialization target and
 * source. The fixture declares a dictionary as a global of a script module and takes its address,
 * so C++ streams and evaluated scripts work on the same object: a test fills it from one side and
 * inspects it from the other. Nested objects go through a small adapter whose callbacks receive
 * the stream of the inner level. The dictionary belongs to the module, so streams may be used only
 * while the fixture's module lives. Base64 output is compared with that of the system's own tool.
 */
#include "ScriptTestSupport.h"

#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryReadDataStream.h"
#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryWriteDataStream.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <angelscript/scriptdictionary.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace Korva::AngelScriptEngine {
namespace {
using namespace AngelScript;
using Testing::CScriptFixture;

// A serializable made of two functions.
class CFunctionObject : public virtual Serialization::ISerializable
{
public:
  // Tests pass nullptr for the direction they do not use. That leaves an empty std::function, and
  // calling it would throw std::bad_function_call.
  CFunctionObject(std::function<bool(Serialization::IWriteDataStream&)> write,
                  std::function<bool(const Serialization::IReadDataStream&)> read)
      : m_write(std::move(write)), m_read(std::move(read))
  {}
  // The callback's result is passed on unchanged, so a callback returning false acts as an object
  // that failed to serialize.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_write(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return m_read(stream); }

private:
  std::function<bool(Serialization::IWriteDataStream&)> m_write;
  std::function<bool(const Serialization::IReadDataStream&)> m_read;
};

// Puts the bytes in a temporary file, runs the tool on it and returns what it printed. A file is
// used because the bytes may include NUL, which a command line cannot carry. The option -w0 turns
// off line wrapping, so the output has no newline to strip before comparing.
std::string CoreutilsBase64(const std::string& bytes)
{
  // mkstemp overwrites the X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/korva-b64-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    return "<no file>";
  FILE* file = fdopen(fd, "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  // Closing flushes the buffered bytes and also closes fd. It has to come before popen, or the
  // tool could read an empty file.
  fclose(file);
  std::string output;
  if (FILE* pipe = popen(("base64 -w0 " + std::string(path)).c_str(), "r"))
  {
    char chunk[256];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
      output.append(chunk, read);
    pclose(pipe);
  }
  std::remove(path);
  return output;
}

// The streams over the script global "data", which the cases' scripts
// fill and read.
class CASDictionaryDataStreamsTest : public ::testing::Test
{
protected:
  // The declaration must come first, since it creates the module and the variable looked up here.
  // For a global object that is not a handle, AngelScript returns the address of the object
  // itself, which is why the cast goes straight to the dictionary; with "dictionary@" it would be
  // the address of the handle.
  CASDictionaryDataStreamsTest()
  {
    EXPECT_TRUE(script.Declare("dictionary data;"));
    asIScriptModule* module = script.engine.GetModule();
    data = static_cast<CScriptDictionary*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("data")));
  }

  asIScriptEngine* Engine() { return script.engine.GetEngine(); }

  CScriptFixture script;
  // Borrowed from the script module, which owns the global; discarding the module leaves this
  // pointer dangling.
  CScriptDictionary* data = nullptr;
};

// Numbers and bools a script stored as strings read back through the
// C locale's stream extraction: a number may be followed by other text.
TEST_F(CASDictionaryDataStreamsTest, StoredStringsParseAsNumbers)
{
  ASSERT_TRUE(script.Run(R"(data["a"] = "42"; data["b"] = "4x"; data["c"] = "x"; data["d"] = "1";
                            data["e"] = "0"; data["f"] = "2"; data["g"] = " -7.5e1"; data["h"] = "99999999999";)"));
  const CASDictionaryReadDataStream stream(Engine(), data);
  // Expected results as text, with "fails" standing for a read that returns false. For " -7.5e1"
  // the integer reads stop at the point and give -7, while the double read takes the exponent too
  // and gives -75. "99999999999" is above the int maximum of 2147483647 but fits 64 bits. As a
  // bool only 0 and 1 are accepted, so "2" and "42" fail.
  const struct
  {
    const char* key;
    const char* asInt;
    const char* asInt64;
    const char* asDouble;
    const char* asBool;
  } cases[] = {
    {"a", "42", "42", "42", "fails"},
    {"b", "4", "4", "4", "fails"},
    {"c", "fails", "fails", "fails", "fails"},
    {"d", "1", "1", "1", "true"},
    {"e", "0", "0", "0", "false"},
    {"f", "2", "2", "2", "fails"},
    {"g", "-7", "-7", "-75", "fails"},
    {"h", "fails", "99999999999", "99999999999", "fails"},
    {"missing", "fails", "fails", "fails", "fails"},
  };
  for (const auto& c : cases)
  {
    int asInt = 0;
    int64_t asInt64 = 0;
    double asDouble = 0;
    bool asBool = false;
    char number[64];
    EXPECT_EQ(stream.ReadInt(c.key, asInt) ? std::to_string(asInt) : "fails", c.asInt) << c.key;
    EXPECT_EQ(stream.ReadInt64(c.key, asInt64) ? std::to_string(asInt64) : "fails", c.asInt64) << c.key;
    // With 17 significant digits a double prints without loss, and whole values such as -75 come
    // out without a decimal point, matching the table.
    EXPECT_EQ(stream.ReadDouble(c.key, asDouble) ? (std::snprintf(number, sizeof number, "%.17g", asDouble), number)
                                                 : "fails",
              std::string(c.asDouble))
      << c.key;
    EXPECT_EQ(stream.ReadBool(c.key, asBool) ? (asBool ? "true" : "false") : "fails", std::string(c.asBool)) << c.key;
    char* text = nullptr;
    // The two bools must differ: the read succeeds for each stored key and fails just for
    // "missing".
    EXPECT_NE(c.key == std::string("missing"), stream.ReadString(c.key, text)) << c.key;
    delete[] text;
  }
}

// The key "int" is written as a number, then a text, then a number again, so the last write
// decides both value and type. The reads then cover widening, which works, and narrowing, which
// must fail when the value is out of range.
TEST_F(CASDictionaryDataStreamsTest, ValuesWrittenReadBackAndNumbersThatDoNotFitAreRefused)
{
  CASDictionaryWriteDataStream writer(Engine(), data);
  EXPECT_TRUE(writer.WriteInt("int", 123456));
  EXPECT_TRUE(writer.WriteInt64("big", int64_t(1) << 40));
  EXPECT_TRUE(writer.WriteDouble("huge", 1e300));
  // 0.25 is exact in binary, so it compares equal after passing through float and double.
  EXPECT_TRUE(writer.WriteFloat("float", 0.25f));
  EXPECT_TRUE(writer.WriteBool("flag", true));
  EXPECT_TRUE(writer.WriteString("text", "caf\xC3\xA9"));
  EXPECT_TRUE(writer.WriteString("int", "replaced by a text"));
  EXPECT_TRUE(writer.WriteInt("int", -5));
  EXPECT_FALSE(writer.WriteInt(nullptr, 1));
  // The script sees the stored types.
  EXPECT_EQ(script.Evaluate(R"(int64 i = int64(data["int"]); double f = double(data["float"]);
                               return "" + i + " " + f + " " + bool(data["flag"]) + " " + string(data["text"]);)"),
            "-5 0.25 true caf\xC3\xA9");

  const CASDictionaryReadDataStream reader(Engine(), data);
  int asInt = 0;
  int64_t asInt64 = 0;
  double asDouble = 0;
  float asFloat = 0;
  EXPECT_TRUE(reader.ReadInt("int", asInt));
  EXPECT_EQ(asInt, -5);
  EXPECT_TRUE(reader.ReadInt64("int", asInt64));
  EXPECT_EQ(asInt64, -5);
  EXPECT_TRUE(reader.ReadDouble("int", asDouble));
  EXPECT_EQ(asDouble, -5.0);
  EXPECT_TRUE(reader.ReadFloat("float", asFloat));
  EXPECT_EQ(asFloat, 0.25f);
  EXPECT_TRUE(reader.ReadInt64("big", asInt64));
  EXPECT_EQ(asInt64, int64_t(1) << 40);
  // A marker value: the refused read of 2^40 must leave the caller's variable as it was.
  asInt = 7;
  EXPECT_FALSE(reader.ReadInt("big", asInt));
  EXPECT_EQ(asInt, 7);
  // 1e300 is beyond both the float maximum of about 3.4e38 and the int64 maximum of about 9.2e18,
  // so each narrower read is refused.
  EXPECT_FALSE(reader.ReadFloat("huge", asFloat));
  EXPECT_FALSE(reader.ReadInt64("huge", asInt64));
  EXPECT_FALSE(reader.ReadInt("huge", asInt));
  char* text = nullptr;
  EXPECT_FALSE(reader.ReadString("int", text)); // a number is no string
  EXPECT_TRUE(reader.ReadString("text", text));
  EXPECT_STREQ(text, "caf\xC3\xA9");
  delete[] text;
  EXPECT_FALSE(reader.IsIncremental());
}

// Bytes are stored as standard Base64 text, the same coreutils base64
// writes, and read back in all three forms.
TEST_F(CASDictionaryDataStreamsTest, DataTravelsAsBase64Text)
{
  // The explicit length is needed because the first byte is NUL, which would otherwise end the
  // string at once. Five bytes make two groups of three, the second padded, hence 2 * 4 = 8
  // characters of Base64.
  const std::string bytes("\x00\xFF\x10 z", 5);
  CASDictionaryWriteDataStream writer(Engine(), data);
  ASSERT_TRUE(writer.WriteData("blob", bytes.data(), bytes.size()));
  EXPECT_EQ(script.Evaluate(R"(return string(data["blob"]);)"), CoreutilsBase64(bytes));
  EXPECT_EQ(script.Evaluate(R"(return "" + string(data["blob"]).length();)"), "8");

  const CASDictionaryReadDataStream reader(Engine(), data);
  void* read = nullptr;
  uint64_t size = 0;
  // This form allocates the buffer, and the caller releases it with delete[] as uint8_t. The int
  // overload below hands over a new buffer in the same way, so each one is freed before the
  // pointer is reused.
  ASSERT_TRUE(reader.ReadData("blob", read, size));
  EXPECT_EQ(std::string(static_cast<char*>(read), size), bytes);
  delete[] static_cast<uint8_t*>(read);
  int intSize = 0;
  ASSERT_TRUE(reader.ReadData("blob", read, intSize));
  EXPECT_EQ(intSize, 5);
  delete[] static_cast<uint8_t*>(read);

  // The cast to void* yields a temporary, which cannot bind to the void*& of the allocating form,
  // so the form that fills the caller's buffer is chosen. Its size argument goes in as the
  // capacity and comes out as the data size: 4 is too small and fails but reports 5, a null buffer
  // merely asks for the size, and 8 succeeds and becomes 5.
  char buffer[8] = {};
  uint64_t capacity = 4;
  EXPECT_FALSE(reader.ReadData("blob", static_cast<void*>(buffer), capacity));
  EXPECT_EQ(capacity, 5u);
  capacity = 0;
  EXPECT_TRUE(reader.ReadData("blob", nullptr, capacity));
  EXPECT_EQ(capacity, 5u);
  capacity = sizeof buffer;
  EXPECT_TRUE(reader.ReadData("blob", static_cast<void*>(buffer), capacity));
  EXPECT_EQ(std::string(buffer, capacity), bytes);

  // A text that is not Base64 (its length is no multiple of 4, or a
  // character is outside the alphabet) fails every form of the read.
  ASSERT_TRUE(script.Run(R"(data["odd"] = "abcde"; data["bad"] = "ab!d"; data["empty"] = "";)"));
  for (const char* key : {"odd", "bad"})
  {
    // A marker that is only compared, never dereferenced or freed: a failed read must not touch
    // the caller's pointer.
    read = reinterpret_cast<void*>(1);
    EXPECT_FALSE(reader.ReadData(key, read, size)) << key;
    EXPECT_EQ(read, reinterpret_cast<void*>(1)) << key;
    capacity = sizeof buffer;
    EXPECT_FALSE(reader.ReadData(key, static_cast<void*>(buffer), capacity)) << key;
  }
  // Empty text is valid Base64 for zero bytes, so the read succeeds with a null pointer and there
  // is nothing to free.
  ASSERT_TRUE(reader.ReadData("empty", read, size));
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(CASDictionaryDataStreamsTest, ObjectsAreNestedDictionaries)
{
  CASDictionaryWriteDataStream writer(Engine(), data);
  const CFunctionObject inner([](Serialization::IWriteDataStream& level) { return level.WriteInt("depth", 2); },
                              nullptr);
  // The callback runs WriteObject on the level it is given, so the nesting comes from recursion:
  // "object" holds "name" and "inner", and "inner" holds "depth". It captures inner by reference,
  // so inner must outlive the write.
  const CFunctionObject outer(
    [&](Serialization::IWriteDataStream& level) {
      return level.WriteString("name", "outer") && level.WriteObject("inner", inner);
    },
    nullptr);
  ASSERT_TRUE(writer.WriteObject("object", outer));
  const CFunctionObject failing([](Serialization::IWriteDataStream&) { return false; }, nullptr);
  // A failed object must leave no entry behind, which the script confirms with exists("failed").
  EXPECT_FALSE(writer.WriteObject("failed", failing));
  EXPECT_EQ(script.Evaluate(R"(
    dictionary@ object = cast<dictionary>(data["object"]);
    dictionary@ inner = cast<dictionary>(object["inner"]);
    return string(object["name"]) + " " + int64(inner["depth"]) + " " + data.exists("failed");)"),
            "outer 2 false");

  const CASDictionaryReadDataStream reader(Engine(), data);
  // Both callbacks append here, so the final text shows the values read and also that the outer
  // level ran before the inner one.
  std::string seen;
  CFunctionObject innerReader(nullptr, [&](const Serialization::IReadDataStream& level) {
    int depth = 0;
    seen += level.ReadInt("depth", depth) ? " depth " + std::to_string(depth) : " no depth";
    return true;
  });
  CFunctionObject outerReader(nullptr, [&](const Serialization::IReadDataStream& level) {
    char* name = nullptr;
    if (level.ReadString("name", name))
      seen += name;
    delete[] name;
    return level.ReadObject("inner", innerReader);
  });
  EXPECT_TRUE(reader.ReadObject("object", outerReader));
  EXPECT_EQ(seen, "outer depth 2");
  EXPECT_FALSE(reader.ReadObject("missing", outerReader));
}

// The context is the root's "[@METADATA]" strings, for nested streams too.
TEST_F(CASDictionaryDataStreamsTest, ContextComesFromTheRootsMetadata)
{
  {
    // Without metadata the context is null. This reader ends with its block, and a new one is made
    // once the script has stored the metadata.
    const CASDictionaryReadDataStream reader(Engine(), data);
    EXPECT_EQ(reader.GetContext(), nullptr);
  }
  ASSERT_TRUE(script.Run(R"(dictionary meta; meta["ApplicativeContext"] = "Preset"; meta["count"] = 3;
                            dictionary nested; nested["x"] = 1;
                            data["[@METADATA]"] = meta; data["nested"] = nested;)"));
  const CASDictionaryReadDataStream reader(Engine(), data);
  const auto* context = static_cast<const Containers::IConstNamedAttributes*>(reader.GetContext());
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context->GetValue("ApplicativeContext"), "Preset");
  // The entry holds the number 3, and only strings become attributes, so the lookup gives null.
  EXPECT_EQ(context->GetValue("count"), nullptr);
  EXPECT_EQ(reader.GetContext(), context);
  // Starts as neither null nor the expected address, so the comparison passes only if the callback
  // ran and saw the root's context.
  const void* nestedContext = reinterpret_cast<const void*>(1);
  CFunctionObject probe(nullptr, [&](const Serialization::IReadDataStream& level) {
    nestedContext = level.GetContext();
    return true;
  });
  EXPECT_TRUE(reader.ReadObject("nested", probe));
  EXPECT_EQ(nestedContext, context);

  CASDictionaryWriteDataStream writer(Engine(), data);
  const auto* writeContext = static_cast<const Containers::IConstNamedAttributes*>(writer.GetContext());
  ASSERT_NE(writeContext, nullptr);
  EXPECT_STREQ(writeContext->GetValue("ApplicativeContext"), "Preset");
  // Null is enough as a start here, because writeContext was asserted to be non-null: equality
  // shows that the callback ran.
  const void* nestedWriteContext = nullptr;
  const CFunctionObject writeProbe(
    [&](Serialization::IWriteDataStream& level) {
      nestedWriteContext = level.GetContext();
      return true;
    },
    nullptr);
  EXPECT_TRUE(writer.WriteObject("written", writeProbe));
  EXPECT_EQ(nestedWriteContext, writeContext);
}

} // namespace
} // namespace Korva::AngelScriptEngine
