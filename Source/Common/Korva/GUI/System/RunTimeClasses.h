#pragma once

// The module-wide helpers of the native layer: names unique to the loaded
// module (several copies of this code may live in one host process, each a
// plug-in module of its own), the registry of the module's native classes
// (registered once by name, disposed of in reverse order when the module
// goes), the canonical (precomposed) form of UTF-8 texts, and the level of
// the platform's GUI library that skins ask about.
namespace Korva::GUI {

// A class the native layer makes for the module's life: an X window class,
// a resource name. Disposed of once, when the module's registry goes.
class IRunTimeClass
{
public:
  virtual const char* GetName() const = 0;
  virtual void Dispose() = 0;
  virtual ~IRunTimeClass() = default;
};

// The base name followed by "_" and the module's load address, array-new'ed
// for the caller; null for null.
char* MakeUniqueRunTimeClassName(const char* baseName);

// The module's classes by name, in the order of registration, each once.
// Any thread: the table has a lock of its own.
class CRunTimeClassRegistry
{
public:
  static CRunTimeClassRegistry& Instance();
  // False for null. A name already present changes nothing (true); a class
  // without a name is disposed of at once (true) and never entered.
  bool Register(IRunTimeClass* runTimeClass);
  IRunTimeClass* Find(const char* name);
  int GetCount();
  // Disposes of every class, the last registered first, and empties the table.
  void DisposeAll();
  ~CRunTimeClassRegistry();

private:
  CRunTimeClassRegistry();
  struct SImpl;
  SImpl& Impl() { return *m_impl; }
  // Made and destroyed with the registry, so that its destruction at exit
  // still finds the table.
  SImpl* m_impl;
};

IRunTimeClass* FindRunTimeClass(const char* name);
bool RegisterRunTimeClass(IRunTimeClass* runTimeClass);

// out is set to null first; a null text gives true and null. Otherwise out
// receives an array-new'ed copy in normalization form NFC ("" when the text
// is not valid UTF-8, with the result false).
bool PrecomposeUTF8(const char* text, char*& out);

// The level of a GUI library version on the ladder the skin parser reads
// (below 824: 0, below 949: 1 ... below 2022: 12, from 2022: 13).
int VersionLevelOf(double version);
// This platform's level: the newest, since cairo draws every blend mode
// without an intermediate buffer.
int GetAppKitVersionLevel();

} // namespace Korva::GUI
