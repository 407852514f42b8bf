/*
 * Stores an info's name and description as private copies, and its metadata as an owned or
 * borrowed pointer. The setters and copy functions change the fields first and then notify once.
 * Metadata that was owned and replaced is handed back by ReplaceMetadata and kept alive until the
 * listeners have run, so a pointer they took earlier is still valid during the call.
 */
#include "Korva/DataModel/CObjectInfo.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

#include <cstring>
#include <memory>

namespace Korva::DataModel {
namespace {
using COwnership = Core::TOwnership<const Runtime::IClonableNamedObjectsFactory>;

const Runtime::IClonableNamedObjectsFactory* CloneOf(const Runtime::IClonableNamedObjectsFactory* metadata)
{
  return metadata != nullptr ? metadata->Clone() : nullptr;
}

// The very pointer already held changes nothing; otherwise a private copy.
void ReplaceText(char*& owned, const char* text)
{
  if (text == owned)
    return;
  // Copying comes before deleting because text may point into owned, as in SetName(GetName() + 1).
  char* copy = text != nullptr ? CoreUtilities::DuplicateString(text) : nullptr;
  delete[] owned;
  owned = copy;
}

bool OwnTextEquals(const char* own, const char* other)
{
  // An unset own text fails even against null, while an own "" equals another's null.
  return own != nullptr && std::strcmp(own, other != nullptr ? other : "") == 0;
}
} // namespace

CObjectInfo::CObjectInfo(const char* name, const char* description, const CMetadata* metadata)
{
  ReplaceText(m_name, name);
  ReplaceText(m_description, description);
  if (metadata != nullptr)
    m_metadata.Set(metadata->Clone(), COwnership::Owned);
}

// Passes the fields themselves, so an unset text stays unset in the copy.
CObjectInfo::CObjectInfo(const CObjectInfo& other) : CObjectInfo(other.m_name, other.m_description, other.GetMetadata())
{}

// Reads through the getters, which for a CObjectInfo turn an unset text into "", so the copy holds
// an empty text instead.
CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : CObjectInfo(other.GetName(), other.GetDescription(), other.GetMetadata())
{}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
  if (this != &other)
    CopyFrom(other);
  return *this;
}

CObjectInfo::~CObjectInfo()
{
  delete[] m_name;
  delete[] m_description;
  m_metadata.Set(nullptr, COwnership::Borrowed); // deletes owned metadata
}

const char* CObjectInfo::GetName() const
{
  return m_name != nullptr ? m_name : "";
}

const char* CObjectInfo::GetDescription() const
{
  return m_description != nullptr ? m_description : "";
}

void CObjectInfo::SetName(const char* name)
{
  ReplaceText(m_name, name);
  NotifyChange();
}

void CObjectInfo::SetDescription(const char* description)
{
  ReplaceText(m_description, description);
  NotifyChange();
}

const Runtime::IClonableNamedObjectsFactory* CObjectInfo::ReplaceMetadata(const CMetadata* metadata, bool owned)
{
  // Storing the pointer already held returns null, since the caller would otherwise delete
  // metadata that is still in use.
  const CMetadata* previous = m_metadata.IsOwned() && m_metadata.Get() != metadata ? m_metadata.Get() : nullptr;
  // Marked borrowed first (same object: nothing deleted), so that replacing
  // it deletes nothing either: the caller deletes after notifying.
  m_metadata.Set(m_metadata.Get(), COwnership::Borrowed);
  m_metadata.Set(metadata, owned ? COwnership::Owned : COwnership::Borrowed);
  return previous;
}

void CObjectInfo::SetMetadata(const CMetadata* metadata)
{
  // The clone is made before the old metadata is touched, so passing this info's own metadata
  // works.
  AttachMetadata(CloneOf(metadata), /*owned=*/true);
}

void CObjectInfo::AttachMetadata(const CMetadata* metadata, bool owned)
{
  // previous is destroyed when the function returns, after the notification, and also when a
  // listener throws.
  const std::unique_ptr<const CMetadata> previous(ReplaceMetadata(metadata, owned));
  NotifyChange();
}

// Does not notify; the caller must take the returned metadata and delete it once its listeners
// have run.
const Runtime::IClonableNamedObjectsFactory* CObjectInfo::AssignFields(const IConstObjectInfo& other)
{
  AssignNameAndDescription(other);
  return ReplaceMetadata(CloneOf(other.GetMetadata()), /*owned=*/true);
}

void CObjectInfo::AssignNameAndDescription(const IConstObjectInfo& other)
{
  ReplaceText(m_name, other.GetName());
  ReplaceText(m_description, other.GetDescription());
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other)
{
  const std::unique_ptr<const CMetadata> previous(AssignFields(other));
  NotifyChange();
}

void CObjectInfo::CopyNameAndDescription(const IConstObjectInfo& other)
{
  AssignNameAndDescription(other);
  NotifyChange();
}

CObjectInfo& CObjectInfo::Assign(const IConstObjectInfo& other)
{
  CopyFrom(other);
  return *this;
}

bool CObjectInfo::IsEqual(const IConstObjectInfo& other) const
{
  return OwnTextEquals(m_name, other.GetName()) && OwnTextEquals(m_description, other.GetDescription());
}
} // namespace Korva::DataModel
