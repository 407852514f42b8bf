#pragma once

#include "Korva/Core/Geometry/CColor.h"

namespace Korva::Containers {
class IConstNamedAttributes;

// Typed readings of one attribute. The words for truth are fixed and
// case-sensitive: "true" and "1", "false" and "0". Numbers are read in the
// "C" locale. A missing attribute gives the default.

// StringsEqual of the value and expected: two nulls are equal.
bool AttributeEquals(const IConstNamedAttributes& attributes, const char* name, const char* expected);
bool IsAttributeTrue(const IConstNamedAttributes& attributes, const char* name);
bool IsAttributeFalse(const IConstNamedAttributes& attributes, const char* name);

// A numeric prefix suffices ("2.5px" gives 2.5); else "true" 1, "false" 0,
// else the default.
double GetDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue);
float GetFloatAttribute(const IConstNamedAttributes& attributes, const char* name, float defaultValue);
int GetIntAttribute(const IConstNamedAttributes& attributes, const char* name, int defaultValue);

// The whole value must be the number. An empty value reads 0 as a double but
// the default as an int.
double GetStrictDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue);
int GetStrictIntAttribute(const IConstNamedAttributes& attributes, const char* name, int defaultValue);

// A value holding a '#' is read as hexadecimal from its second character on,
// up to the first character that is not a hexadecimal digit, and bits 16-23,
// 8-15 and 0-7 give red, green and blue: "#FF8000" is (255, 128, 0) and the
// short form "#F80" is (0, 15, 128), which skins rely on.
Core::CColor GetColorAttribute(const IConstNamedAttributes& attributes, const char* name,
                               const Core::CColor& defaultValue);
} // namespace Korva::Containers
