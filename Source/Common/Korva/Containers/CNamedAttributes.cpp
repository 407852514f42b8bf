#include "Korva/Containers/CNamedAttributes.h"

#include "Korva/Containers/IConstValueIterator.h"

#include <cstring>

namespace Korva::Containers
{
namespace
{
std::unique_ptr<char[]> CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), text, size);
    return copy;
}
} // namespace

// Walks the table yielding either the names or the values.
class CNamedAttributes::CIterator : public virtual IConstValueIterator<const char*>
{
public:
    CIterator(const CValues& values, bool names) : m_values(values), m_position(values.end()), m_names(names) {}

    bool IsDone() const override { return m_position == m_values.end(); }
    void Close() override { m_position = m_values.end(); }
    void Start() override { m_position = m_values.begin(); }
    void Next() override
    {
        if (!IsDone())
            ++m_position;
    }
    const char* GetCurrent() const override
    {
        if (IsDone())
            return nullptr;
        return m_names ? m_position->first.c_str() : m_position->second.get();
    }

private:
    const CValues& m_values;
    CValues::const_iterator m_position;
    bool m_names;
};

CNamedAttributes::CNamedAttributes() { m_values.max_load_factor(1.0f); }

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& source) : CNamedAttributes() { CopyFrom(source); }

CNamedAttributes::CNamedAttributes(const CNamedAttributes& source) : CNamedAttributes() { CopyFrom(source); }

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes& source)
{
    if (&source != static_cast<const IConstNamedAttributes*>(this))
    {
        Clear();
        CopyFrom(source);
    }
    return *this;
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& source)
{
    return *this = static_cast<const IConstNamedAttributes&>(source);
}

CNamedAttributes::~CNamedAttributes() = default;

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& source)
{
    std::unique_ptr<IConstValueIterator<const char*>> names(source.CreateNamesIterator());
    std::unique_ptr<IConstValueIterator<const char*>> values(source.CreateValuesIterator());
    if (!names || !values)
        return;
    names->Start();
    values->Start();
    for (; !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        SetValue(names->GetCurrent(), values->GetCurrent());
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_values.find(name);
    return found != m_values.end() ? found->second.get() : nullptr;
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
    return new CIterator(m_values, true);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
    return new CIterator(m_values, false);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (name == nullptr || *name == '\0')
        return;
    const auto found = m_values.find(name);
    if (found != m_values.end())
        found->second = CopyText(value);
    else
        m_values.emplace(name, CopyText(value));
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (name != nullptr)
        m_values.erase(name);
}

void CNamedAttributes::Clear() { m_values.clear(); }

int CNamedAttributes::GetCount() const { return static_cast<int>(m_values.size()); }

void CNamedAttributes::Swap(CNamedAttributes& other) noexcept { m_values.swap(other.m_values); }
} // namespace Korva::Containers
