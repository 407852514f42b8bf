// The GUI tests draw text too: the same fontconfig and cairo font caches as
// the graphics tests keep, told to the sanitizer build the same way.
#include "../Graphics/LeakSuppressions.cpp"
