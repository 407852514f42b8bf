// A module whose code calls a function no library defines, as a plug-in
// built against a library this machine lacks does: the system's loader,
// binding every symbol at load, refuses it with "undefined symbol".
extern "C" int KorvaFunctionNoLibraryDefines();

extern "C" __attribute__((visibility("default"))) int KorvaUnresolvedTestAnswer()
{
  return KorvaFunctionNoLibraryDefines();
}
