#pragma once

#include <cstdint>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// The data files of the PCA analysis: XML documents (presets, most often)
// from which one number per parameter path is read.
namespace Korva::AppEngine::ModelActions::PCADataFile {
// A larger file is no preset; it is skipped unread.
inline constexpr uint64_t kMaxFileBytes = uint64_t(16) << 20;

// Loads the file (entities processed, white space kept); false for a file
// that is missing, larger than kMaxFileBytes or not well-formed.
bool Load(const char* path, tinyxml2::XMLDocument& document);

// A path is '/'-separated names below root: every name but the last selects
// the first child element of that name, the last names an attribute of the
// element reached. False when an element or the attribute is missing (or
// the path is empty); otherwise value is the attribute's number.
bool ReadNumber(const tinyxml2::XMLElement& root, std::string_view path, double& value);

// The decimal number that text starts with, in the "C" locale, after
// leading white space and an optional '+': reading stops at the first
// character that cannot continue it. 0 for text that starts with no number,
// and for one that is not finite or out of range ("inf", "nan", "1e999"):
// a cell of the analysis must be a number the decomposition can use.
double ParseNumber(const char* text);
} // namespace Korva::AppEngine::ModelActions::PCADataFile
