#pragma once

// The script library as every file of the script engine sees it. Debian
// builds AngelScript and its SDK add-ons with AS_USE_NAMESPACE: their symbols
// live in the namespace AngelScript, and a file that included the headers
// without the define would declare the same functions outside it and fail to
// link. The build defines it for the whole layer.
#ifndef AS_USE_NAMESPACE
#error "The script engine's sources are compiled with AS_USE_NAMESPACE (see Source/CMakeLists.txt)."
#endif

#include <angelscript.h>
