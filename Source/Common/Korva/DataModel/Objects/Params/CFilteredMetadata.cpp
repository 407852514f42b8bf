/*
 * Wraps a metadata factory and hides the names on a semicolon-separated list: creating one gives
 * null, and the names iterator steps over it. Everything else is forwarded to the inner factory.
 */
#include "Korva/DataModel/Objects/Params/CFilteredMetadata.h"

#include "Korva/CoreUtilities/TextFunctions.h"

namespace Korva::DataModel::Objects {
namespace {
bool IsInExcluded(const char* name, const std::string& excludedNames)
{
  return CoreUtilities::IsInList(name, excludedNames.c_str(), ';');
}
} // namespace

// The inner factory is borrowed here and must outlive this object; a null list excludes by the
// same rule as "".
CFilteredMetadata::CFilteredMetadata(const Runtime::IClonableNamedObjectsFactory& inner, const char* excludedNames)
    : m_inner(&inner, Core::TOwnership<const Runtime::IClonableNamedObjectsFactory>::Borrowed),
      m_excludedNames(excludedNames != nullptr ? excludedNames : "")
{}

CFilteredMetadata::CFilteredMetadata(Runtime::IClonableNamedObjectsFactory* ownedInner, std::string excludedNames)
    : m_inner(ownedInner, Core::TOwnership<const Runtime::IClonableNamedObjectsFactory>::Owned),
      m_excludedNames(std::move(excludedNames))
{}

bool CFilteredMetadata::IsExcluded(const char* name) const
{
  return IsInExcluded(name, m_excludedNames);
}

void* CFilteredMetadata::CreateObject(const char* name, const char* interfaceId, void* consumerInvoker)
{
  return IsExcluded(name) ? nullptr : Inner().CreateObject(name, interfaceId, consumerInvoker);
}

bool CFilteredMetadata::ReleaseObject(void* object, const char* interfaceId)
{
  // Not filtered: an excluded name never yielded an object, so what comes back belongs to the
  // inner factory.
  return Inner().ReleaseObject(object, interfaceId);
}

Containers::IConstValueIterator<const char*>* CFilteredMetadata::CreateNamesIterator()
{
  Containers::IConstValueIterator<const char*>* names = Inner().CreateNamesIterator();
  // The iterator receives its own copy of the list and does not refer to this object's string.
  return names != nullptr ? new CFilteredItemsIterator(names, m_excludedNames) : nullptr;
}

Runtime::IClonableNamedObjectsFactory* CFilteredMetadata::Clone() const
{
  // The clone owns its cloned inner factory, even when this object only borrows its own.
  return new CFilteredMetadata(m_inner.Get()->Clone(), m_excludedNames);
}

CFilteredItemsIterator::CFilteredItemsIterator(Containers::IConstValueIterator<const char*>* inner,
                                               std::string excludedNames)
    : m_inner(inner), m_excludedNames(std::move(excludedNames))
{}

void CFilteredItemsIterator::Close()
{
  if (m_inner != nullptr)
    m_inner->Close();
}

void CFilteredItemsIterator::Start()
{
  if (m_inner == nullptr)
    return;
  m_inner->Start();
  SkipExcluded();
}

void CFilteredItemsIterator::Next()
{
  if (m_inner == nullptr)
    return;
  m_inner->Next();
  SkipExcluded();
}

void CFilteredItemsIterator::SkipExcluded()
{
  // Leaves the iterator on a visible name or at the end, testing IsDone before each read. With
  // names a, b, c and the list "a;b", Start lands on c.
  while (!m_inner->IsDone() && IsInExcluded(m_inner->GetCurrent(), m_excludedNames))
    m_inner->Next();
}
} // namespace Korva::DataModel::Objects
