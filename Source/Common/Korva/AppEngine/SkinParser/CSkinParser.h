#pragma once

#include "Korva/AngelScriptEngine/CASEngine.h"
#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinParser/CTemplateParser.h"
#include "Korva/AppEngine/SkinParser/IParserElementHandler.h"
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/System/Files/CFolderConfinement.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class Locator;
class SAX2XMLReader;
class InputSource;
XERCES_CPP_NAMESPACE_END

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
class IParsedTemplateInstance;

// Reads skin and model documents (files, or text in memory) with the SAX2
// reader of Xerces-C, runs the pre-processor over the element stream
// (INCLUDE, INCLUDE_ONCE, DEFINE, UNDEFINE, VARIABLE, LOCAL_VARIABLE,
// TEMPLATE, TEMPLATE_UNLOAD, REPEAT, '$' substitution) and hands every
// element left, in document order, to the command registered for its name.
// The parser knows no vocabulary itself: element handlers register their
// commands before a pass. A command's false marks the pass as failed, and
// the parse still reads to the end so that every problem reaches the log.
//
// The element start, in order: a REPEAT or TEMPLATE body being recorded
// takes the element unchanged; DEFINE and UNDEFINE take it as a definition;
// then the root check, the definition of the name (the element is processed
// again as its base type), '$' substitution, template instantiation,
// content recording, and dispatch to the command.
//
// Limits on hostile documents, each reported as an error:
// - The reader runs without external DTDs or external entities (nothing is
//   fetched from the network or read from outside the document) and with a
//   security manager capping entity expansions at kMaxEntityExpansions, so a
//   "billion laughs" document stops early.
// - Every file a document names (INCLUDE, build-time scripts, and through
//   AcceptNamedFile the element handlers' scripts, models, images, masks,
//   cursors, fonts and sub-skins) is read only from inside the allowed
//   folders: the folder of the top document and those added with
//   AddAllowedFolder (the product's data folders). Paths are compared
//   resolved, links followed (System::CFolderConfinement).
// - A document (a file, a text, an INCLUDE's content) is read only up to
//   kMaxDocumentBytes, and an attribute value, as read or as substitution
//   and template parameters make it, is at most kMaxAttributeBytes long:
//   past either the document is refused, with its file named, before the
//   reader's and the element handlers' copies cost the host's memory and
//   its GUI thread's time.
// - A file that includes itself, directly or through the files it
//   includes, stops the pass at its first inclusion again (one error, where
//   each level of a cycle would have said its own); other documents nest at
//   most kMaxIncludeDepth deep. A template has at most
//   kMaxTemplateInstances live instances and a REPEAT runs at most
//   kMaxRepeatCount times.
// - Elements stay open at most kMaxOpenElements deep, counting those that
//   templates and definitions open: playing a template recurses once per
//   open element, so this bounds the stack. Definitions chain at most
//   kMaxDefinitionChain links, and a pass expands at most
//   kMaxExpandedElements elements, which bounds its time on a document that
//   multiplies itself. Past either, the rest of the pass is skipped.
// - A build-time script runs at most kBuildTimeScriptMilliseconds.
// Real skins stay far below every limit.
//
// Threads: one parse at a time on the thread that calls it (the GUI thread
// for skins); numbers read in the "C" locale of that thread.
class CSkinParser : public XERCES_CPP_NAMESPACE::DefaultHandler, public IParserElementHandler
{
public:
  using CStartCommand = Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>;
  using CEndCommand = Core::TIReturnCommand<bool>;
  using CFormulaCache = std::unordered_map<std::string, std::unique_ptr<Math::IConstant>>;

  static constexpr int kMaxEntityExpansions = 10000;
  static constexpr int kMaxIncludeDepth = 32;
  static constexpr int kMaxOpenElements = 1000;
  static constexpr int kMaxDefinitionChain = 64;
  static constexpr int kMaxTemplateInstances = 128;
  static constexpr double kBuildTimeScriptMilliseconds = 2000.0;
  static constexpr int kMaxRepeatCount = 100000;
  static constexpr int kMaxExpandedElements = 1000000;
  static constexpr std::size_t kMaxDocumentBytes = 8u << 20;
  static constexpr std::size_t kMaxAttributeBytes = kMaxSkinAttributeBytes;

  // log (not owned, may be null) receives every message of the parser.
  explicit CSkinParser(Core::IMessageLog* log);
  CSkinParser(const CSkinParser&) = delete;
  CSkinParser& operator=(const CSkinParser&) = delete;
  ~CSkinParser() override;

  // Commands, owned by the parser; an earlier one of the name is deleted. A
  // null name deletes the command and answers false.
  bool AddStartElementHandler(const char* name, CStartCommand* command);
  bool AddEndElementHandler(const char* name, CEndCommand* command);
  // Deletes every command and registers the directives again.
  void ResetElementHandlers();
  // The name the document's root must have; null or empty accepts any.
  void SetRootElementName(const char* name);
  void SetReportUnknownElements(bool report) { m_reportUnknownElements = report; }
  bool GetReportUnknownElements() const { return m_reportUnknownElements; }
  // Keeps the build-time script engine from one parse to the next (only
  // its compiled module goes at the end of a parse).
  void SetKeepBuildTimeScriptEngine(bool keep) { m_keepBuildTimeScriptEngine = keep; }

  // The element budget of a pass (kMaxExpandedElements by default); the
  // fuzz target lowers it to keep each input quick.
  void SetMaxExpandedElements(int count) { m_maxExpandedElements = count; }

  // A folder (besides the top document's) whose files the documents may
  // read.
  void AddAllowedFolder(const char* folder);
  // Whether path (absolute) lies inside an allowed folder, compared
  // resolved: a link inside one that points out of it does not.
  bool IsInsideAllowedFolders(const char* path) const;
  // The gate of every file a document names: true when path may be read,
  // else an error naming it (at the current line) and false. An empty path
  // passes; the reader then reports the missing name as it does anyway.
  bool AcceptNamedFile(const char* path);
  // The allowed folders of the pass, resolved: what the scripts a document
  // names may "#include".
  const System::CFolderConfinement& GetConfinement() const { return m_confinement; }
  // The folders AddAllowedFolder took, each with a trailing '/'.
  const std::vector<std::string>& GetAllowedFolders() const { return m_allowedFolders; }

  void SetVariable(const char* name, const char* value);
  const char* GetVariable(const char* name) const { return m_scope.variables.GetValue(name); }
  const Containers::IConstNamedAttributes& GetVariables() const { return m_scope.variables; }
  const char* GetBaseFolder() const { return m_scope.baseFolder.GetString(); }
  void SetBaseFolder(const char* path);
  const char* GetCurrentFilePath() const { return m_scope.currentFilePath.GetString(); }
  const char* GetCurrentElementName() const { return m_currentElementName.GetString(); }
  int GetCurrentLine() const;
  // Makes path the current file and sets "_FILE_" and "_DIR_" from it.
  void SetFileVariables(const char* path);

  // One pass over a file or a NUL-terminated text; true when the document
  // was read to its end, no element step failed and the reader reported no
  // error.
  bool ParseFile(const char* path);
  bool ParseBuffer(const char* text);

  // A copy of parts of the scope (the caller owns it): file path and base
  // folder (1), variables (2), templates (4), definitions (8).
  CSkinParseScope* CreateScopeSnapshot(int flags) const;
  void RestoreScope(const CSkinParseScope& scope);
  // A fresh scope holding only the system variables.
  void ResetScope();

  // From now on the children of the element being processed are recorded
  // (after definitions, variables and templates) instead of dispatched;
  // StopRecording hands them back as a template (the caller owns it; null
  // when nothing was being recorded) with the cookie given to StartRecording.
  void StartRecording(void* cookie);
  IParsedTemplate* StopRecording(void** cookie);

  // A new[] text: the parameters of the innermost template instance and of
  // the REPEAT iterations inside it, then the variables, substituted.
  char* ExpandText(const char* text) const;

  // The attribute as an int or a double, or else as a constant formula of
  // the formula cache. An absent or empty attribute reads as 0 (int) or
  // leaves value unchanged (double). A formula that does not compile, a
  // value that is not finite, or one outside the int range is an error.
  bool ReadIntOrFormula(const Containers::IConstNamedAttributes& attributes, const char* name, int& out);
  bool ReadDoubleOrFormula(const Containers::IConstNamedAttributes& attributes, const char* name, double& value);

  // Paths of attributes, resolved against the base folder; every result is
  // a new[] text the caller deletes, or null. Parts are name pieces (an
  // attribute name, then state suffixes such as "_hover"); null parts count
  // as empty.
  using CNameParts = std::vector<const char*>;
  char* GetFileAttribute(const Containers::IConstNamedAttributes& attributes, const char* name) const;
  // out becomes parts first to last joined (last -1, or past the end: to
  // the last part); empty when first is past last.
  static void JoinParts(const CNameParts& parts, int first, int last, Core::CCharString& out);
  // The attribute name + suffix, else (with an insertion) the attribute name
  // with the insertion before its extension; no existence check.
  char* GetPathAttributeVariant(const Containers::IConstNamedAttributes& attributes, const char* name,
                                const char* suffix, const char* insertion) const;
  // The attribute named by all parts joined; no existence check.
  char* GetJoinedPathAttribute(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts) const;
  // For k from all parts down to 1: the attribute named by the first k
  // parts, with the other parts inserted before its extension, when that
  // file exists.
  char* FindPartialPathAttribute(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts);
  // The attribute of the full name, else the longest existing variant of
  // shorter names: state images fall back to the plain image.
  char* FindImagePath(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts);
  // The same for a derived image (a mask): the attribute named by parts and
  // suffix parts, else the existing variants with the suffix inserted.
  char* FindImagePathWithSuffix(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts,
                                const CNameParts& suffixParts);

  // Whether the file is one of those being read: an include of it closes
  // a cycle.
  bool IsBeingRead(const char* path) const;
  // Whether the file exists and is no folder; answers are cached for the
  // parser's life.
  bool IsExistingFile(const char* path);
  CFormulaCache& GetFormulaCache() { return m_formulaCache; }
  void ClearFormulaCache() { m_formulaCache.clear(); }

  // IParserElementHandler: the whole pre-processing of an element, the path
  // of elements read from a document and of replayed ones alike.
  bool StartElement(const char* name, Containers::INamedAttributes& attributes) override;
  bool EndElement(const char* name) override;

  // The SAX callbacks of the reader.
  void startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qualifiedName,
                    const XERCES_CPP_NAMESPACE::Attributes& attributes) override;
  void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qualifiedName) override;
  void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* locator) override { m_locator = locator; }
  void error(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
  void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
  void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
  XERCES_CPP_NAMESPACE::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;

protected:
  // The dispatch step: runs the command of the element, if any. handled
  // tells whether one ran.
  virtual bool OnStartElement(const char* name, const Containers::IConstNamedAttributes& attributes, bool& handled);
  virtual bool OnEndElement(const char* name, bool& handled);

  Core::IMessageLog* GetMessageLog() const { return m_log; }
  void Report(int type, const std::string& text) const;

private:
  struct CRepeatState
  {
    int count = 0;
    int start = 0;
    std::string indexList;
    std::string indexName;
    bool recording = false;
  };
  struct CLocalVariable
  {
    int depth;
    std::string name;
  };

  void RegisterDirectives();
  void BeginParse();
  void EndParse();
  bool ParseFileContent(const char* path);
  bool ParseBufferContent(const char* text);
  bool RunReader(const XERCES_CPP_NAMESPACE::InputSource& source);
  void PopLocalVariables();

  // The steps of an element start and end.
  bool StartElementSteps(const char* name, Containers::INamedAttributes& attributes);
  bool EndElementSteps(const char* name);
  bool CheckRoot(const char* name, const Containers::IConstNamedAttributes& attributes);
  bool InstantiateTemplate(const char* name, IParsedTemplate& found, Containers::INamedAttributes& attributes);
  bool EndTemplateInstance();
  // Reports reason once and skips the rest of the pass; false.
  bool Abort(const std::string& reason);
  // False (and the pass aborted) when an attribute of the element is longer
  // than kMaxAttributeBytes.
  bool CheckAttributeLengths(const char* name, const Containers::IConstNamedAttributes& attributes);
  // The file the reader is in, or a name for a text without one.
  std::string CurrentDocumentName() const;
  // False, with the error, for a document larger than kMaxDocumentBytes.
  bool CheckDocumentSize(std::uintmax_t size);
  bool IsRecordingEnd(const CTemplateParser& recorder, const char* name, const char* directive) const;

  // Files that documents name, confined to the allowed folders.
  bool ResolveDocumentPath(const Containers::IConstNamedAttributes& attributes, const char* name,
                           std::string& path);
  void RunBuildTimeScriptInclude(const Containers::IConstNamedAttributes& attributes);
  bool EnsureBuildTimeScriptEngine();
  // The compiled constant of a formula text, from the cache; null when it
  // does not compile.
  const Math::IConstant* GetCachedConstant(const char* text);
  std::string LinePrefix() const;
  // Sets the top document's folder ("" for none) and rebuilds the
  // confinement.
  void SetDocumentFolder(const std::string& folder);

  // The directives.
  bool OnInclude(const Containers::IConstNamedAttributes& attributes);
  bool OnIncludeOnce(const Containers::IConstNamedAttributes& attributes);
  bool OnDefineStart(const Containers::IConstNamedAttributes& attributes);
  bool OnDefineEnd();
  bool OnUndefineStart(const Containers::IConstNamedAttributes& attributes);
  bool OnUndefineEnd();
  bool OnTemplateStart(const Containers::IConstNamedAttributes& attributes);
  bool OnTemplateEnd();
  bool OnTemplateUnload(const Containers::IConstNamedAttributes& attributes);
  bool OnVariable(const Containers::IConstNamedAttributes& attributes);
  bool OnLocalVariable(const Containers::IConstNamedAttributes& attributes);
  bool OnRepeatStart(const Containers::IConstNamedAttributes& attributes);
  bool OnRepeatEnd();
  bool ReturnTrue();
  bool SetVariableFromAttributes(const Containers::IConstNamedAttributes& attributes);
  bool PlayRepeat(IParsedTemplate& body, const CRepeatState& state);

  bool m_reportUnknownElements = true;
  CSkinParseScope m_scope;
  std::unordered_map<std::string, bool> m_existingFiles;
  CFormulaCache m_formulaCache;
  std::unordered_map<std::string, std::unique_ptr<CStartCommand>> m_startCommands;
  std::unordered_map<std::string, std::unique_ptr<CEndCommand>> m_endCommands;
  Core::IMessageLog* m_log;
  bool m_success = true;
  Core::CCharString m_currentElementName;
  bool m_rootSeen = false;
  CTemplateParser m_repeatRecorder;
  CRepeatState m_repeat;
  std::unique_ptr<CTemplateParser> m_contentRecorder;
  void* m_recordingCookie = nullptr;
  int m_recordingDepth = 0;
  bool m_inDefine = false;
  bool m_inUndefine = false;
  bool m_inTemplate = false;
  XERCES_CPP_NAMESPACE::SAX2XMLReader* m_reader = nullptr;
  const XERCES_CPP_NAMESPACE::Locator* m_locator = nullptr;
  std::string m_rootName;
  std::set<std::string> m_includedOnce;
  // One entry per template element whose start was processed; null when its
  // instance finished at once.
  std::deque<std::unique_ptr<IParsedTemplateInstance>> m_pendingInstances;
  // A template instantiation pushes a null marker and its instance, a
  // REPEAT iteration its instance alone; not owned.
  std::vector<IParsedTemplateInstance*> m_parameterScopes;
  std::deque<CLocalVariable> m_localVariables;
  int m_depth = 0;
  AngelScriptEngine::CASEngine m_buildTimeEngine;
  bool m_buildTimeEngineReady = false;
  bool m_keepBuildTimeScriptEngine = false;

  // The limits on hostile documents.
  std::vector<std::string> m_allowedFolders;
  std::string m_documentFolder;
  // m_documentFolder and m_allowedFolders, resolved.
  System::CFolderConfinement m_confinement;
  int m_includeDepth = 0;
  // The files being read, resolved, outermost first: the chain of includes.
  std::vector<std::string> m_filesBeingRead;
  int m_openElements = 0;
  int m_definitionChain = 0;
  int m_expandedElements = 0;
  int m_maxExpandedElements = kMaxExpandedElements;
  // Set by a limit: every later element of the pass is ignored.
  bool m_aborted = false;
};
} // namespace Korva::AppEngine
