#pragma once

#include "Korva/Containers/CNamedAttributes.h"

namespace Korva::AppEngine {
// The variables every skin and model document sees: the system type, the
// applications and documents folders, the processor architecture. Built
// once per process (thread-safe), read-only afterwards.
const Containers::CNamedAttributes& GetSkinSystemVariables();

// Sets the predefined variables of skin and model documents into parser
// variables: "_PARAM_MAX_" (the largest finite double as "%f" writes it),
// "_PARAM_MAX_INT_" (2^53, the largest integer a double holds exactly) and
// "_TESSL_VERSION_".
void SetPredefinedSkinVariables(Containers::INamedAttributes& variables);
} // namespace Korva::AppEngine
