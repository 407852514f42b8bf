#pragma once

#include "Korva/Containers/INamedAttributes.h"
#include "Korva/CoreUtilities/CCharHash.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Korva::Containers
{
// Text attributes, name to value, in a hash table. Names are never null or
// empty; a value may be null. Pointers handed out stay valid until their entry
// changes or the set is cleared or destroyed. The order of the iterators is
// the table's, not sorted; the n-th name and the n-th value form a pair.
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
    using CValues = std::unordered_map<std::string, std::unique_ptr<char[]>, CoreUtilities::CCharHash,
                                       CoreUtilities::CCharEquals>;
    class CIterator;

    void CopyFrom(const IConstNamedAttributes& source);

    CValues m_values;
};
} // namespace Korva::Containers
