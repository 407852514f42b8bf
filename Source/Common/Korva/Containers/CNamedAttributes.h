#pragma once

#include "Korva/Containers/INamedAttributes.h"
#include "Korva/CoreUtilities/CCharHash.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Korva::Containers {
// Text attributes, name to value, looked up by hash. Names are never null or
// empty; a value may be null. Pointers handed out stay valid until their entry
// changes or the set is cleared or destroyed. The iterators walk the pairs in
// the order they were first set (an element's attributes in document order);
// the n-th name and the n-th value form a pair.
class CNamedAttributes : public virtual INamedAttributes
{
public:
  CNamedAttributes();
  explicit CNamedAttributes(const IConstNamedAttributes& source);
  CNamedAttributes(const CNamedAttributes& source);
  CNamedAttributes& operator=(const IConstNamedAttributes& source);
  CNamedAttributes& operator=(const CNamedAttributes& source);
  ~CNamedAttributes() override;

  const char* GetValue(const char* name) const override;
  IConstValueIterator<const char*>* CreateNamesIterator() const override;
  IConstValueIterator<const char*>* CreateValuesIterator() const override;

  void SetValue(const char* name, const char* value) override;
  void RemoveValue(const char* name) override;
  void Clear() override;

  virtual int GetCount() const;

  // Exchanges the content of two sets without copying a text.
  void Swap(CNamedAttributes& other) noexcept;

private:
  struct CPair
  {
    std::string name;
    std::unique_ptr<char[]> value;
  };
  using CPairs = std::list<CPair>;
  // Keys point at the names held by the list's nodes, which never move.
  using CIndex =
      std::unordered_map<const char*, CPairs::iterator, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;
  struct CNameOfPair;
  struct CValueOfPair;

  void CopyFrom(const IConstNamedAttributes& source);

  CPairs m_pairs;
  CIndex m_index;
};
} // namespace Korva::Containers
