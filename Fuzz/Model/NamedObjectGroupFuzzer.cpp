// A group of named model objects with their ".meta" blocks, loaded from any
// XML document or binary data object: whatever it loads saves to a stream
// that loads into a fresh model as the same values, metadata included, and
// that model saves the same stream again.
//
// The first byte picks the stream (bit 2: binary blob, else XML) and the
// applicative context (bits 0-1); the rest is the document or the blob.

#include "FuzzCheck.h"
#include "NamedObjectGroupModel.h"
#include "SameDataObject.h"

#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {
using Korva::DataModel::CDataModelPersistencyPolicy;
using Korva::DataModel::CObjectsGroupContentDeSerializer;
using Korva::DataModel::CObjectsGroupContentSerializer;
using Korva::Fuzzing::CNamedObjectGroupModel;
using Korva::Serialization::CMemDataObject;
using Korva::Serialization::CXmlDataObject;

const Korva::DataModel::IDataModelPersistencyPolicy* Policy()
{
  return &CDataModelPersistencyPolicy::GetInstance();
}

void Load(CNamedObjectGroupModel& model, const Korva::Serialization::IReadDataStream& stream)
{
  CObjectsGroupContentDeSerializer reader(model.GetGroup(), Policy());
  (void)reader.DeSerializeFrom(stream);
}

void Save(CNamedObjectGroupModel& model, Korva::Serialization::IWriteDataStream& stream)
{
  KORVA_FUZZ_CHECK(CObjectsGroupContentSerializer(model.GetGroup(), Policy()).SerializeTo(stream));
}

std::string Text(const CXmlDataObject& document)
{
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  const std::unique_ptr<char[]> owner(text);
  return text;
}

void CheckXml(const char* text, size_t size, const Korva::Containers::CNamedAttributes& context)
{
  CXmlDataObject input("Preset");
  if (!input.LoadFromString(text, size))
    return;
  input.SetContext(&context);
  CNamedObjectGroupModel loaded;
  Load(loaded, input);

  CXmlDataObject saved("Preset");
  saved.SetContext(&context);
  Save(loaded, saved);
  const std::string savedText = Text(saved);
  CXmlDataObject reread("Preset");
  KORVA_FUZZ_CHECK(reread.LoadFromString(savedText.c_str(), savedText.size()));
  reread.SetContext(&context);
  CNamedObjectGroupModel again;
  Load(again, reread);
  KORVA_FUZZ_CHECK(again.GetState() == loaded.GetState());

  CXmlDataObject savedAgain("Preset");
  savedAgain.SetContext(&context);
  Save(again, savedAgain);
  KORVA_FUZZ_CHECK(Text(savedAgain) == savedText);
}

void CheckBlob(const uint8_t* data, size_t size, const Korva::Containers::CNamedAttributes& context)
{
  CMemDataObject input(&context);
  uint64_t consumed = size;
  if (!input.ReadBinary(data, consumed))
    return;
  CNamedObjectGroupModel loaded;
  Load(loaded, input);

  CMemDataObject saved(&context);
  Save(loaded, saved);
  std::vector<uint8_t> blob(saved.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(saved.WriteBinary(blob.data(), written));
  CMemDataObject reread(&context);
  uint64_t rereadSize = blob.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(blob.data(), rereadSize));
  CNamedObjectGroupModel again;
  Load(again, reread);
  KORVA_FUZZ_CHECK(again.GetState() == loaded.GetState());

  CMemDataObject savedAgain(&context);
  Save(again, savedAgain);
  KORVA_FUZZ_CHECK(Korva::Fuzzing::SameDataObject(savedAgain, saved));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  Korva::Containers::CNamedAttributes context;
  Korva::Fuzzing::SetContext(context, data[0] & 3);
  if ((data[0] & 4) != 0)
    CheckBlob(data + 1, size - 1, context);
  else
    CheckXml(reinterpret_cast<const char*>(data + 1), size - 1, context);
  return 0;
}
