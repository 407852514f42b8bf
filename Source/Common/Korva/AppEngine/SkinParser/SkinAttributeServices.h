#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/INamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Korva::AppEngine {
// Operations on skin attribute values shared by the parser, the template
// instances and the element handlers.

// The longest attribute value a skin document may have, as read or as
// substitution makes it (CSkinParser refuses longer ones).
constexpr std::size_t kMaxSkinAttributeBytes = 1u << 20;

// Replaces each name enclosed in delimiter by its value in dictionary. The
// closing delimiter of a candidate opens the next one ("$A$B$" tries A, then
// B), names the dictionary lacks keep their delimiters, and inserted values
// are not scanned again. True when text changed. A result longer than
// maxLength stops at maxLength + 1 bytes: values that repeat each other
// would otherwise grow a text exponentially, and a caller that bounds its
// texts still sees this one too long.
bool SubstituteVariables(const Containers::IConstNamedAttributes& dictionary, Core::CCharString& text, char delimiter,
                         std::size_t maxLength = std::string::npos);
// SubstituteVariables on every value of attributes; true when any changed.
bool SubstituteAttributeVariables(const Containers::IConstNamedAttributes& dictionary,
                                  Containers::INamedAttributes& attributes, char delimiter,
                                  std::size_t maxLength = std::string::npos);
// The attribute name as a normalised path, made absolute against baseFolder
// when relative: a new[] text, empty for an empty value, null when absent.
char* GetPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, const char* baseFolder);
// Copies the attributes whose names start with prefix, without the prefix;
// all of them, unchanged, for a null or empty prefix.
void CopyPrefixedAttributes(const Containers::IConstNamedAttributes& source, Containers::INamedAttributes& destination,
                            const char* prefix);

// Calls visit(name, value) for every attribute, in the table's order.
template <class Visit>
void ForEachAttribute(const Containers::IConstNamedAttributes& attributes, Visit&& visit)
{
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  if (names == nullptr || values == nullptr)
    return;
  names->Start();
  values->Start();
  for (; !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    visit(names->GetCurrent(), values->GetCurrent());
}
} // namespace Korva::AppEngine
