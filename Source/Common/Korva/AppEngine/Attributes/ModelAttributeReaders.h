#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

// Readers of skin-language attributes into numbers. Texts outside their
// tables are no errors: they give the linear kind or the default type.
namespace Korva::AppEngine {
// The response-curve kind (DataModel::Objects::EResponseKind) named by the
// attribute: "exp", "log", "exp1", "log1", "exp2", "log2", "exp3", "log3",
// "square", "square_root", compared case-sensitively; absent or any other
// text gives the linear kind 6.
int ReadResponseAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
// The parameter type (DataModel::Objects::EParamType) named by the
// attribute: "boolean" 0, "integer" and "enumeration" 1; absent or any other
// text ("real" and "trigger" among them) gives defaultType.
int ReadParamTypeAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultType);
} // namespace Korva::AppEngine
