// Dictionary values as scripts store them, read by the dictionary data
// streams (the text up to the first NUL, stored as a "string"), and values
// written through them (the bytes after it). A text that reads as a 64-bit
// integer reads what strtoll reads at its start, and fails exactly where
// strtoll reads no digit or overflows; ReadInt agrees with ReadInt64 within
// the range of int and fails outside it; ReadFloat gives no finite value
// beyond the range of float; a text that reads as data is Base64 whose
// bytes encode back to a text that decodes to them; and what is written
// (text, bytes, integers, doubles) reads back as written.

#include "FuzzCheck.h"
#include "ScriptFuzzEngine.h"
#include "SplitInput.h"

#include <Korva/AngelScriptEngine/DataStreams/CASDictionaryReadDataStream.h>
#include <Korva/AngelScriptEngine/DataStreams/CASDictionaryWriteDataStream.h>
#include <Korva/Serialization/Streams/Base64.h>

#include <angelscript/scriptdictionary.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Korva::AngelScriptEngine::CASDictionaryReadDataStream;
using Korva::AngelScriptEngine::CASDictionaryWriteDataStream;
using Korva::Fuzzing::CScriptFuzzEngine;

void CheckStoredText(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary& dictionary,
                     const std::string& text)
{
  std::string stored = text;
  dictionary.Set("t", &stored, engine->GetTypeIdByDecl("string"));
  const CASDictionaryReadDataStream reader(engine, &dictionary);

  int64_t wide = 0;
  const bool readWide = reader.ReadInt64("t", wide);
  errno = 0;
  char* end = nullptr;
  const long long expected = std::strtoll(text.c_str(), &end, 10);
  const bool strtollRead = end != text.c_str() && errno != ERANGE;
  KORVA_FUZZ_CHECK(readWide == strtollRead);
  KORVA_FUZZ_CHECK(!readWide || wide == expected);

  int narrow = 0;
  const bool readNarrow = reader.ReadInt("t", narrow);
  KORVA_FUZZ_CHECK(readNarrow == (readWide && wide >= INT_MIN && wide <= INT_MAX));
  KORVA_FUZZ_CHECK(!readNarrow || narrow == wide);

  float single = 0;
  if (reader.ReadFloat("t", single))
    KORVA_FUZZ_CHECK(!std::isfinite(single) || std::fabs(single) <= FLT_MAX);

  void* bytes = nullptr;
  uint64_t size = 0;
  if (reader.ReadData("t", bytes, size))
  {
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(bytes));
    KORVA_FUZZ_CHECK(text.size() % 4 == 0);
    const std::unique_ptr<char[]> again(Korva::Serialization::EncodeStandardBase64(bytes, size));
    uint64_t againSize = 0;
    const std::unique_ptr<uint8_t[]> twice(Korva::Serialization::DecodeBase64(again.get(), againSize));
    KORVA_FUZZ_CHECK(againSize == size && (size == 0 || std::memcmp(twice.get(), bytes, size) == 0));
  }
}

void CheckWritten(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary& dictionary,
                  const std::string& bytes)
{
  CASDictionaryWriteDataStream writer(engine, &dictionary);
  const CASDictionaryReadDataStream reader(engine, &dictionary);

  KORVA_FUZZ_CHECK(writer.WriteString("s", bytes.c_str()));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(reader.ReadString("s", text));
  const std::unique_ptr<char[]> textOwner(text);
  KORVA_FUZZ_CHECK(std::string(text) == bytes);

  KORVA_FUZZ_CHECK(writer.WriteData("d", bytes.data(), bytes.size()));
  void* data = nullptr;
  uint64_t size = 0;
  KORVA_FUZZ_CHECK(reader.ReadData("d", data, size));
  const std::unique_ptr<uint8_t[]> dataOwner(static_cast<uint8_t*>(data));
  KORVA_FUZZ_CHECK(size == bytes.size() && (size == 0 || std::memcmp(data, bytes.data(), size) == 0));

  int64_t integer = 0;
  double real = 0;
  std::memcpy(&integer, bytes.data(), std::min(bytes.size(), sizeof integer));
  std::memcpy(&real, bytes.data(), std::min(bytes.size(), sizeof real));
  KORVA_FUZZ_CHECK(writer.WriteInt64("i", integer) && writer.WriteDouble("r", real));
  int64_t integerRead = 0;
  double realRead = 0;
  KORVA_FUZZ_CHECK(reader.ReadInt64("i", integerRead) && integerRead == integer);
  KORVA_FUZZ_CHECK(reader.ReadDouble("r", realRead));
  KORVA_FUZZ_CHECK(std::memcmp(&realRead, &real, sizeof real) == 0 || (std::isnan(real) && std::isnan(realRead)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [text, bytes] = Korva::Fuzzing::SplitAtNul(data, size);
  CScriptFuzzEngine& fuzz = CScriptFuzzEngine::Get();
  AngelScript::asIScriptEngine* engine = fuzz.engine.GetEngine();
  AngelScript::CScriptDictionary* dictionary = AngelScript::CScriptDictionary::Create(engine);
  CheckStoredText(engine, *dictionary, text);
  CheckWritten(engine, *dictionary, bytes);
  dictionary->Release();
  return 0;
}
