#pragma once

namespace Korva::AppEngine {
// The compositing operator of a "blend_mode" name ("clear", "src",
// "src_over", ..., "multiply", "screen", ..., "value"): the numbers are those
// of the drawing surface, which equal cairo's operators. Any other name, and
// null, gives "src_over" (2); found tells whether the name was known.
int BlendModeFromName(const char* name, bool* found = nullptr);
} // namespace Korva::AppEngine
