// A binary ".aupreset" as a user hands it to the AU host: any bytes, seeded
// with lists Python's plistlib wrote.
// Oracles:
//   - a refused list says why and leaves a default value; an accepted one
//     keeps the reader's limits (depth, keys once each, UTF-8 strings);
//   - the preset reader takes the list exactly when it is a flat dictionary
//     of integers, strings and data whose texts XML can hold, and then holds
//     the same entries;
//   - what it takes our writer writes as XML that the XML reader reads back
//     as the same dictionary.
#include "FuzzCheck.h"
#include "Korva/Audio/AUHost/CAUPresetFile.h"
#include "Korva/Audio/AUHost/CBinaryPropertyListReader.h"

#include <utf8.h>

#include <cstdint>
#include <set>
#include <string>

namespace {
using Korva::Audio::AUHost::CAUPresetFile;
using Korva::Audio::AUHost::CBinaryPropertyListReader;
using Korva::Audio::AUHost::SPropertyListValue;
using EKind = SPropertyListValue::EKind;

void CheckLimits(const SPropertyListValue& value, size_t depth)
{
  KORVA_FUZZ_CHECK(depth <= CBinaryPropertyListReader::kMaxDepth);
  KORVA_FUZZ_CHECK(utf8::is_valid(value.text.begin(), value.text.end()));
  for (const SPropertyListValue& item : value.items)
    CheckLimits(item, depth + 1);
  std::set<std::string> keys;
  for (const auto& [key, entry] : value.entries)
  {
    KORVA_FUZZ_CHECK(utf8::is_valid(key.begin(), key.end()));
    KORVA_FUZZ_CHECK(keys.insert(key).second);
    CheckLimits(entry, depth + 1);
  }
}

// Whether the preset reader must take the list, checking the entries it
// took against the list's when it did.
bool IsClassInfo(const SPropertyListValue& root, const AU::CAUDictionary& read)
{
  if (root.kind != EKind::kDictionary)
    return false;
  AU::CAUDictionary expected;
  for (const auto& [key, value] : root.entries)
    if (value.kind == EKind::kInteger)
      expected.SetNumber(key, value.integer);
    else if (value.kind == EKind::kString)
      expected.SetText(key, value.text);
    else if (value.kind == EKind::kData)
      expected.SetData(key, value.data);
    else
      return false;
  if (!CAUPresetFile::CanWrite(expected))
    return false;
  KORVA_FUZZ_CHECK(read == expected);
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  SPropertyListValue root;
  root.text = "stale";
  const auto read = CBinaryPropertyListReader::Read(data, size, root);
  AU::CAUDictionary dictionary;
  dictionary.SetNumber("stale", 1);
  const auto preset = CAUPresetFile::FromPropertyList(reinterpret_cast<const char*>(data), size, dictionary);
  if (!read)
  {
    KORVA_FUZZ_CHECK(!read.problem.empty());
    KORVA_FUZZ_CHECK(root == SPropertyListValue());
    // Bytes that are no binary list may still be XML for the preset reader.
    KORVA_FUZZ_CHECK(!preset || !CBinaryPropertyListReader::IsBinaryPropertyList(data, size));
    return 0;
  }
  CheckLimits(root, 0);
  KORVA_FUZZ_CHECK(static_cast<bool>(preset) == IsClassInfo(root, dictionary));
  if (!preset)
  {
    KORVA_FUZZ_CHECK(!preset.problem.empty());
    KORVA_FUZZ_CHECK(dictionary.GetValues().empty());
    return 0;
  }
  const std::string written = CAUPresetFile::ToPropertyList(dictionary);
  AU::CAUDictionary again;
  KORVA_FUZZ_CHECK(CAUPresetFile::FromPropertyList(written.data(), written.size(), again));
  KORVA_FUZZ_CHECK(again == dictionary);
  return 0;
}
