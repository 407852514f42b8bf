/*
 * Saves and restores a sub-skin's source kind, source and model state, and registers the class so
 * that a saved state can be turned back into an object. Writing and reading share the three key
 * names below, so changing one of them stops states already saved from being read.
 */
#include "Korva/AppEngine/SkinUI/SubSkins/CSubSkinPersistentData.h"

#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstring>
#include <memory>

// Saved states name the class by id only: the anchor keeps this
// registration in every program that links the skin UI (Source/CMakeLists.txt).
extern "C" {
extern const bool korva_subskin_state_registered;
const bool korva_subskin_state_registered =
    Korva::Runtime::RegisterStaticObjectFactory<Korva::AppEngine::CSubSkinPersistentData,
                                                Korva::DataModel::Objects::IDynamicPropertyValue>();
}

namespace Korva::AppEngine {
namespace {
constexpr char kSourceType[] = "srcType";
constexpr char kSource[] = "src";
constexpr char kState[] = "state";

bool IsOwnClassId(const char* interfaceId)
{
  return interfaceId != nullptr && std::strcmp(interfaceId, CSubSkinPersistentData::GetClassId()) == 0;
}
} // namespace

const void* CSubSkinPersistentData::GetInterface(const char* interfaceId) const
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

void* CSubSkinPersistentData::GetInterface(const char* interfaceId)
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

bool CSubSkinPersistentData::IsEqual(const IDynamicPropertyValue& other) const
{
  const auto* value = static_cast<const CSubSkinPersistentData*>(other.GetInterface(GetClassId()));
  // Equality is identity: a clone with the same contents compares unequal, and so does a value of
  // another type, for which the pointer is null.
  return value == this;
}

bool CSubSkinPersistentData::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = stream.WriteString(kSourceType, m_kind == kString ? "string" : "file");
  // The write stands before "&& written" so that it still runs after an earlier failure; the
  // result is true only when all three succeeded.
  written = stream.WriteString(kSource, m_source.c_str()) && written;
  written = stream.WriteObject(kState, m_state) && written;
  return written;
}

bool CSubSkinPersistentData::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  char* kindText = nullptr;
  if (stream.ReadString(kSourceType, kindText) && kindText != nullptr)
  {
    // The text read is an array the caller owns; this frees it on leaving the block.
    const std::unique_ptr<char[]> owned(kindText);
    if (std::strcmp(owned.get(), "file") == 0)
      m_kind = kFile;
    else if (std::strcmp(owned.get(), "string") == 0)
      m_kind = kString;
  }
  char* sourceText = nullptr;
  const bool hasSource = stream.ReadString(kSource, sourceText);
  if (hasSource)
  {
    const std::unique_ptr<char[]> owned(sourceText);
    m_source = owned != nullptr ? owned.get() : "";
  }
  const bool hasState = stream.ReadObject(kState, m_state);
  // Members already read keep their new values even when this is false, as with "src" present and
  // "state" missing on a stream that is not incremental.
  return (hasSource && hasState) || stream.IsIncremental();
}
} // namespace Korva::AppEngine
