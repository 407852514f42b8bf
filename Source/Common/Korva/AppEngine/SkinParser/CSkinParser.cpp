/*
 * Turns the SAX events of a skin document into calls of the commands registered by element name,
 * after running the pre-processor over them. ParseFile and ParseBuffer put a pass between
 * BeginParse and EndParse, and RunReader drives startElement and endElement, which hand over to
 * StartElement and EndElement. Definitions and template plays enter those two again recursively,
 * so the depth and budget counters are members shared by the whole pass. An end must take the same
 * branch as its start, or m_depth and the pending instances fall out of step. m_success gathers
 * failures over the pass, while m_aborted makes its remaining elements be ignored.
 */
#include "Korva/AppEngine/SkinParser/CSkinParser.h"

#include "Korva/AppEngine/SkinParser/CXMLNamedAttributes.h"
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/AppEngine/SkinParser/SkinSystemVariables.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"
#include "Korva/Math/Formula/CConstantFormulaBuilder.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>

namespace Korva::AppEngine {
namespace X = XERCES_CPP_NAMESPACE;

namespace {
// InstantiateTemplate sends this name through StartElement and EndElement around the first play of
// a template. The marker therefore counts as an open element, and when it is dispatched it raises
// m_depth by one and its end runs PopLocalVariables.
constexpr const char kTemplateInstanceElement[] = "_TEMPLATE_INSTANCE_";

// The library, set up with its messages in English by the first parser and
// shut down when the static objects of the program or of the plug-in module
// go (at the module's unload inside a host). The library counts its own
// set-ups, so a host or another plug-in in the same process that uses it
// too keeps it. Every parser's objects of the library are made after this
// and go before it.
class CXercesLibraryUse
{
public:
  CXercesLibraryUse()
  {
    try
    {
      // The locale only selects the language of the library's messages; the text conversions here
      // name their encoding themselves.
      X::XMLPlatformUtils::Initialize("en_US");
      m_initialized = true;
    }
    catch (const X::XMLException&)
    {
    }
  }

  ~CXercesLibraryUse()
  {
    // Terminate must balance a successful Initialize, because the library counts them; after a
    // failed set-up there is nothing to give back.
    if (m_initialized)
      X::XMLPlatformUtils::Terminate();
  }

  // A copy would call Terminate a second time for a single Initialize.
  CXercesLibraryUse(const CXercesLibraryUse&) = delete;
  CXercesLibraryUse& operator=(const CXercesLibraryUse&) = delete;

private:
  bool m_initialized = false;
};

// Thread-safe once: the first parser sets the library up, the others wait.
void InitializeXercesOnce()
{
  // A function-local static is built on the first call under the language's own lock, and
  // destroyed with the other static objects.
  static const CXercesLibraryUse library;
}

std::string Transcoded(const XMLCh* text)
{
  std::string out;
  // The converter appends to its target, which is why the callers in this code hand it a fresh
  // string.
  AppendXMLText(text, out);
  return out;
}

// A UTF-8 path as the reader's text (the library's own transcode follows
// the process locale, which may not be UTF-8).
class CXMLText
{
public:
  explicit CXMLText(const char* text)
      : m_text(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "UTF-8")
  {
  }
  // The pointer belongs to m_text and is valid only while this object lives, so ParseFileContent
  // keeps the object in a named local until the read is over.
  const XMLCh* Get() const { return m_text.str(); }

private:
  X::TranscodeFromStr m_text;
};
} // namespace

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : m_scope(log), m_log(log), m_repeatRecorder("REPEAT", nullptr, log)
{
  // The library has to be up before any reader, input source or transcoding is made, and they are
  // all made by methods of a constructed parser.
  InitializeXercesOnce();
  // A build-time script of a hostile skin must not hang the load.
  m_buildTimeEngine.SetTimeLimit(kBuildTimeScriptMilliseconds);
  m_buildTimeEngine.ConfineIncludes(m_confinement);
  RegisterDirectives();
}

CSkinParser::~CSkinParser()
{
  // Instances refer to templates of the scope: they go first.
  m_pendingInstances.clear();
  m_parameterScopes.clear();
}

void CSkinParser::Report(int type, const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(type, text.c_str(), 0);
}

std::string CSkinParser::LinePrefix() const
{
  return "Line " + std::to_string(GetCurrentLine()) + ":'";
}

// Commands ---------------------------------------------------------------

bool CSkinParser::AddStartElementHandler(const char* name, CStartCommand* command)
{
  // Ownership is taken before the name is tested, so the early return deletes the command as well.
  // A registered start name also becomes reserved: StartElementSteps refuses to let DEFINE
  // redefine it.
  std::unique_ptr<CStartCommand> owned(command);
  if (name == nullptr)
    return false;
  m_startCommands[name] = std::move(owned);
  return true;
}

bool CSkinParser::AddEndElementHandler(const char* name, CEndCommand* command)
{
  std::unique_ptr<CEndCommand> owned(command);
  if (name == nullptr)
    return false;
  m_endCommands[name] = std::move(owned);
  return true;
}

// The directives live in the same two maps as the other commands, so clearing the maps removes
// INCLUDE, TEMPLATE and the rest until RegisterDirectives puts them back. This destroys the
// command objects, so it must not be called from inside a running command.
void CSkinParser::ResetElementHandlers()
{
  m_startCommands.clear();
  m_endCommands.clear();
  RegisterDirectives();
}

void CSkinParser::SetRootElementName(const char* name)
{
  m_rootName = name != nullptr ? name : "";
}

// A relative folder is ignored without a message. The folder is kept in m_allowedFolders as well
// as in the confinement, because SetDocumentFolder empties the confinement and fills it again from
// that list; added folders thus outlast a pass.
void CSkinParser::AddAllowedFolder(const char* folder)
{
  if (CoreUtilities::IsNullOrEmpty(folder))
    return;
  Core::CCharString normalised(folder);
  System::NormalizePath(normalised);
  if (!System::IsAbsolutePath(normalised))
    return;
  System::AddTrailingSlash(normalised);
  m_allowedFolders.emplace_back(normalised.GetString());
  m_confinement.Add(normalised.GetString());
  m_buildTimeEngine.ConfineIncludes(m_confinement);
}

void CSkinParser::SetDocumentFolder(const std::string& folder)
{
  // The confinement cannot give up a single folder here, so a change of document rebuilds it:
  // cleared, then the document's folder, then the added ones. The script engine is handed the
  // result after each change.
  m_documentFolder = folder;
  m_confinement.Clear();
  m_confinement.Add(m_documentFolder.c_str());
  for (const std::string& allowed : m_allowedFolders)
    m_confinement.Add(allowed.c_str());
  // A build-time script includes only what the document itself may.
  m_buildTimeEngine.ConfineIncludes(m_confinement);
}

bool CSkinParser::IsInsideAllowedFolders(const char* path) const
{
  if (CoreUtilities::IsNullOrEmpty(path))
    return false;
  Core::CCharString normalised(path);
  System::NormalizePath(normalised);
  return m_confinement.Contains(normalised.GetString());
}

// Neither m_success nor m_aborted is touched: the caller decides whether the refused file fails
// its element, usually by returning false from its command.
bool CSkinParser::AcceptNamedFile(const char* path)
{
  if (CoreUtilities::IsNullOrEmpty(path) || IsInsideAllowedFolders(path))
    return true;
  Report(Core::IMessageLog::kError,
         LinePrefix() + path + "': not read, the file lies outside the skin's folder and the data folders");
  return false;
}

// Scope ------------------------------------------------------------------

void CSkinParser::SetVariable(const char* name, const char* value)
{
  m_scope.variables.SetValue(name, value);
}

// EndParse empties the base folder, so it has to be set again before each pass that needs one.
// ParseFile uses it to resolve a relative path and then replaces it with the folder of the file.
void CSkinParser::SetBaseFolder(const char* path)
{
  m_scope.baseFolder = path != nullptr ? path : "";
}

// The locator exists only while a reader is delivering events; without one the line is 0.
int CSkinParser::GetCurrentLine() const
{
  return m_locator != nullptr ? static_cast<int>(m_locator->getLineNumber()) : 0;
}

// Also serves to restore the outer file after an include, and the path is then empty if the
// outermost document has just ended. Both variables are set in either case, so "_FILE_" and
// "_DIR_" do not keep the values of a finished file.
void CSkinParser::SetFileVariables(const char* path)
{
  Core::CCharString normalised(path != nullptr ? path : "");
  if (!normalised.IsEmpty())
    System::NormalizePath(normalised);
  m_scope.currentFilePath = normalised;
  m_scope.variables.SetValue("_FILE_", normalised.GetString());
  const std::unique_ptr<char[]> folder(System::GetFolderPart(normalised));
  m_scope.variables.SetValue("_DIR_", folder != nullptr ? folder.get() : "");
}

// The flags add up: 3 copies the paths and the variables, 15 copies everything. A part that is not
// asked for stays as the new scope made it.
CSkinParseScope* CSkinParser::CreateScopeSnapshot(int flags) const
{
  auto snapshot = std::make_unique<CSkinParseScope>(m_log);
  if ((flags & 1) != 0)
  {
    snapshot->currentFilePath = m_scope.currentFilePath;
    snapshot->baseFolder = m_scope.baseFolder;
  }
  if ((flags & 2) != 0)
    snapshot->variables = m_scope.variables;
  if ((flags & 4) != 0)
    snapshot->templates.CopyFrom(m_scope.templates);
  if ((flags & 8) != 0)
    snapshot->definitions.CopyFrom(m_scope.definitions);
  return snapshot.release();
}

// All five parts are written whatever flags the snapshot was taken with. A snapshot made with flag
// 2 alone, for instance, brings its variables and also replaces the current base folder with its
// own unset one.
void CSkinParser::RestoreScope(const CSkinParseScope& scope)
{
  m_scope.definitions.CopyFrom(scope.definitions);
  m_scope.templates.CopyFrom(scope.templates);
  m_scope.variables = scope.variables;
  m_scope.baseFolder = scope.baseFolder;
  m_scope.currentFilePath = scope.currentFilePath;
}

void CSkinParser::ResetScope()
{
  EndParse();
  BeginParse();
}

// Variables and the base folder are deliberately not cleared, so that what SetVariable and
// SetBaseFolder set before the pass is seen by it. The system variables are written last and win
// over a variable of the same name.
void CSkinParser::BeginParse()
{
  m_repeatRecorder.Clear();
  m_repeat = CRepeatState();
  m_includedOnce.clear();
  m_rootSeen = false;
  m_inDefine = m_inUndefine = m_inTemplate = false;
  m_depth = 0;
  m_success = true;
  m_aborted = false;
  m_openElements = 0;
  m_expandedElements = 0;
  m_definitionChain = 0;
  m_includeDepth = 0;
  m_filesBeingRead.clear();
  ForEachAttribute(GetSkinSystemVariables(),
                   [this](const char* name, const char* value) { m_scope.variables.SetValue(name, value); });
}

// Clears what belongs to one document. Commands, the root name, the allowed folders, the formula
// cache and the cached file checks stay for the next pass. The order matters at the top: instances
// go before the templates they refer to.
void CSkinParser::EndParse()
{
  // Instances refer to the templates about to go.
  m_pendingInstances.clear();
  m_parameterScopes.clear();
  m_localVariables.clear();
  m_scope.definitions.Clear();
  m_scope.templates.Clear();
  m_repeatRecorder.Clear();
  m_repeat = CRepeatState();
  m_scope.variables.Clear();
  m_includedOnce.clear();
  m_rootSeen = false;
  m_inDefine = m_inUndefine = m_inTemplate = false;
  m_scope.baseFolder = "";
  SetDocumentFolder("");
  m_depth = 0;
  // A recording still open belongs to a document that ended early (an XML
  // error, a limit): the next pass must not add to it.
  m_contentRecorder.reset();
  m_recordingCookie = nullptr;
  m_recordingDepth = 0;
  if (m_keepBuildTimeScriptEngine)
    m_buildTimeEngine.DiscardModule();
  else
  {
    // The ready flag falls together with the engine's reset, so that it does not describe an
    // engine that has lost its set-up.
    m_buildTimeEngineReady = false;
    m_buildTimeEngine.Reset();
  }
}

// Parsing ----------------------------------------------------------------

bool CSkinParser::ParseFile(const char* path)
{
  if (path == nullptr)
    return false;
  const CoreUtilities::CScopedCLocale cLocale;
  BeginParse();
  Core::CCharString absolute(path);
  System::NormalizePath(absolute);
  if (!m_scope.baseFolder.IsEmpty())
    System::MakeAbsolutePath(absolute, m_scope.baseFolder.GetString());
  // A relative path without a base folder names a file of the working
  // folder, which then bounds what the document may include.
  std::error_code error;
  const std::filesystem::path workingFolder = std::filesystem::current_path(error);
  if (!System::IsAbsolutePath(absolute) && !error)
    System::MakeAbsolutePath(absolute, workingFolder.string().c_str());
  const std::unique_ptr<char[]> folder(System::GetFolderPart(absolute));
  m_scope.baseFolder = folder.get();
  // Only an absolute folder may become the document's folder; if the working folder could not be
  // read, the documents are left with the added folders.
  SetDocumentFolder(System::IsAbsolutePath(absolute) ? folder.get() : "");
  const bool result = ParseFileContent(absolute.GetString());
  EndParse();
  return result;
}

// A text has no folder of its own, so the base folder set by the caller takes that part, provided
// it is absolute. The locale object must live until the return, as numbers are read all through
// the pass.
bool CSkinParser::ParseBuffer(const char* text)
{
  if (text == nullptr)
    return false;
  const CoreUtilities::CScopedCLocale cLocale;
  BeginParse();
  Core::CCharString folder(m_scope.baseFolder);
  if (!folder.IsEmpty())
  {
    System::NormalizePath(folder);
    System::AddTrailingSlash(folder);
  }
  SetDocumentFolder(System::IsAbsolutePath(folder) ? folder.GetString() : "");
  const bool result = ParseBufferContent(text);
  EndParse();
  return result;
}

// Used for the top document and for nested ones, so the current path and the locator are saved and
// put back. The checks run from cheap to costly: existence, size, cycle, then the read. A missing
// or oversized file fails the pass but lets it continue; a cycle aborts it.
bool CSkinParser::ParseFileContent(const char* path)
{
  const Core::CCharString keptPath(m_scope.currentFilePath);
  const X::Locator* keptLocator = m_locator;
  // Until the new reader announces its own locator, the outer one would give line numbers of the
  // wrong document.
  m_locator = nullptr;
  SetFileVariables(path);
  bool result = false;
  std::error_code sizeError;
  if (!IsExistingFile(m_scope.currentFilePath.GetString()))
    Report(Core::IMessageLog::kError, std::string(m_scope.currentFilePath.GetString()) + ": file does not exist");
  else if (const std::uintmax_t size = std::filesystem::file_size(m_scope.currentFilePath.GetString(), sizeError);
           !sizeError && !CheckDocumentSize(size))
    result = false;
  else if (IsBeingRead(m_scope.currentFilePath.GetString()))
    result = Abort(std::string(m_scope.currentFilePath.GetString()) +
                   ": the file includes itself, directly or through the files it includes");
  else
  {
    std::error_code resolveError;
    // The resolved form makes different spellings of one file equal: "skins/sub/../a.xml" and
    // "skins/a.xml" give the same entry. IsBeingRead resolves its argument in the same way, and
    // the two must stay alike.
    m_filesBeingRead.push_back(
        std::filesystem::weakly_canonical(m_scope.currentFilePath.GetString(), resolveError).string());
    const CXMLText systemId(m_scope.currentFilePath.GetString());
    const X::LocalFileInputSource source(systemId.Get());
    result = RunReader(source);
    m_filesBeingRead.pop_back();
  }
  SetFileVariables(keptPath.GetString());
  // The nested reader is gone by now and its locator with it, so m_locator must not keep pointing
  // there.
  m_locator = keptLocator;
  if (!result)
    m_success = false;
  return result;
}

bool CSkinParser::ParseBufferContent(const char* text)
{
  const std::size_t length = std::strlen(text);
  if (!CheckDocumentSize(length))
  {
    m_success = false;
    return false;
  }
  const X::Locator* keptLocator = m_locator;
  m_locator = nullptr;
  const X::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, "");
  const bool result = RunReader(source);
  m_locator = keptLocator;
  if (!result)
    m_success = false;
  return result;
}

// Reads one source with a reader of its own, since the outer reader is in the middle of a callback
// when an include runs. The depth counts the top document too: 32 sources can be open at once and
// the 33rd aborts the pass.
bool CSkinParser::RunReader(const X::InputSource& source)
{
  // A cycle of files that include each other more than once would reach
  // the limit at every branch, each time with an error, and take its time
  // for each: the pass stops at the first.
  if (m_includeDepth >= kMaxIncludeDepth)
    return Abort(std::string(m_scope.currentFilePath.GetString()) + ": documents are included more than " +
                 std::to_string(kMaxIncludeDepth) + " levels deep (does a file include itself?)");
  ++m_includeDepth;
  X::SAX2XMLReader* keptReader = m_reader;
  // Nothing outside the document is read: no external DTD, no external
  // entity, and entity expansion is capped.
  X::SecurityManager securityManager;
  securityManager.setEntityExpansionLimit(kMaxEntityExpansions);
  std::unique_ptr<X::SAX2XMLReader> reader;
  bool result = false;
  try
  {
    reader.reset(X::XMLReaderFactory::createXMLReader());
    reader->setFeature(X::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(X::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(X::XMLUni::fgXercesSecurityManager, &securityManager);
    reader->setContentHandler(this);
    reader->setErrorHandler(this);
    reader->setEntityResolver(this);
    m_reader = reader.get();
    reader->parse(source);
    // m_success covers the pass and not this source alone: an include that reads without trouble
    // still answers false when an earlier element has failed.
    result = m_success;
  }
  catch (const X::OutOfMemoryException&)
  {
    Report(Core::IMessageLog::kError, "OutOfMemory");
    Report(Core::IMessageLog::kError, "Out of memory");
  }
  catch (const X::XMLException& exception)
  {
    Report(Core::IMessageLog::kError, Transcoded(exception.getMessage()));
    Report(Core::IMessageLog::kError, "XML Parsing error");
  }
  catch (const X::SAXException& exception)
  {
    Report(Core::IMessageLog::kError, Transcoded(exception.getMessage()));
    Report(Core::IMessageLog::kError, "XML Parsing error");
  }
  catch (const std::exception& exception)
  {
    Report(Core::IMessageLog::kError, exception.what());
    Report(Core::IMessageLog::kError, "Internal error");
  }
  catch (const std::string& text)
  {
    Report(Core::IMessageLog::kError, text);
    Report(Core::IMessageLog::kError, "Internal error");
  }
  catch (const char* text)
  {
    Report(Core::IMessageLog::kError, text != nullptr ? text : "NULL exception");
    Report(Core::IMessageLog::kError, "Internal error");
  }
  catch (...)
  {
    Report(Core::IMessageLog::kError, "Unknown Internal error");
  }
  m_reader = keptReader;
  --m_includeDepth;
  return result;
}

bool CSkinParser::IsBeingRead(const char* path) const
{
  std::error_code error;
  const std::string resolved = std::filesystem::weakly_canonical(path, error).string();
  return std::find(m_filesBeingRead.begin(), m_filesBeingRead.end(), resolved) != m_filesBeingRead.end();
}

// One try_emplace both looks the path up and reserves its entry, so the disk is asked only for a
// new path. A file that appears or vanishes after the first question is not noticed by this
// parser.
bool CSkinParser::IsExistingFile(const char* path)
{
  if (CoreUtilities::IsNullOrEmpty(path))
    return false;
  const auto [entry, added] = m_existingFiles.try_emplace(path, false);
  if (added)
    entry->second = System::FileExists(path) && !System::IsFolder(path);
  return entry->second;
}

// SAX callbacks ----------------------------------------------------------

void CSkinParser::startElement(const XMLCh*, const XMLCh*, const XMLCh* qualifiedName, const X::Attributes& attributes)
{
  std::string name;
  AppendXMLText(qualifiedName, name);
  m_currentElementName = name.c_str();
  CXMLNamedAttributes table;
  const XMLSize_t count = attributes.getLength();
  for (XMLSize_t index = 0; index < count; ++index)
    table.SetXMLValue(attributes.getQName(index), attributes.getValue(index));
  (void)StartElement(name.c_str(), table);
}

void CSkinParser::endElement(const XMLCh*, const XMLCh*, const XMLCh* qualifiedName)
{
  std::string name;
  AppendXMLText(qualifiedName, name);
  m_currentElementName = name.c_str();
  (void)EndElement(name.c_str());
}

namespace {
// The path is shown relative to the base folder to keep the message short.
std::string ExceptionText(const X::SAXParseException& exception, const char* currentFile, const char* baseFolder)
{
  Core::CCharString relative(currentFile);
  System::MakeRelativePath(relative, baseFolder);
  return Transcoded(exception.getMessage()) + " (" + relative.GetString() + ")";
}
} // namespace

void CSkinParser::error(const X::SAXParseException& exception)
{
  m_success = false;
  Report(Core::IMessageLog::kError,
         "line " + std::to_string(exception.getLineNumber()) + ": " +
             ExceptionText(exception, m_scope.currentFilePath.GetString(), m_scope.baseFolder.GetString()));
}

// Replaces the library's default handler, which throws. Nothing is thrown here, so m_success is
// what tells RunReader that the document failed.
void CSkinParser::fatalError(const X::SAXParseException& exception)
{
  m_success = false;
  Report(Core::IMessageLog::kError,
         "Fatal error line " + std::to_string(exception.getLineNumber()) + ": " +
             ExceptionText(exception, m_scope.currentFilePath.GetString(), m_scope.baseFolder.GetString()));
}

// Unlike the two error callbacks, this leaves m_success alone: a warning does not fail the pass.
void CSkinParser::warning(const X::SAXParseException& exception)
{
  Report(Core::IMessageLog::kWarning,
         std::to_string(exception.getLineNumber()) + ": " +
             ExceptionText(exception, m_scope.currentFilePath.GetString(), m_scope.baseFolder.GetString()));
}

X::InputSource* CSkinParser::resolveEntity(const XMLCh*, const XMLCh* systemIdentifier)
{
  // External entities are never read: the reader gets an empty one, and the
  // skin's author learns why the text is missing.
  const std::string systemId = Transcoded(systemIdentifier);
  Report(Core::IMessageLog::kWarning,
         "Line " + std::to_string(GetCurrentLine()) + ": the external entity '" + systemId + "' is not read");
  // The input source does not copy the bytes it is given, so they are static. The reader takes
  // ownership of the returned source and deletes it.
  static const XMLByte kNothing[1] = {0};
  return new X::MemBufInputSource(kNothing, 0, "");
}

// The element pipeline ---------------------------------------------------

bool CSkinParser::Abort(const std::string& reason)
{
  if (!m_aborted)
    Report(Core::IMessageLog::kError, reason + "; the rest of the document is skipped");
  m_aborted = true;
  m_success = false;
  return false;
}

std::string CSkinParser::CurrentDocumentName() const
{
  return m_scope.currentFilePath.IsEmpty() ? std::string("The skin text") : m_scope.currentFilePath.GetString();
}

// Refuses this one document without aborting the pass; the callers set m_success. The limit itself
// is allowed: 8388608 bytes (8 << 20) pass and 8388609 do not.
bool CSkinParser::CheckDocumentSize(std::uintmax_t size)
{
  if (size <= kMaxDocumentBytes)
    return true;
  Report(Core::IMessageLog::kError, CurrentDocumentName() + ": the document has " + std::to_string(size) +
                                        " bytes, more than the " + std::to_string(kMaxDocumentBytes) +
                                        " a skin document may have; not read");
  return false;
}

// Runs on the attributes as read and again after '$' substitution, which can lengthen them. The
// walk over the attributes cannot be left early, so the first name found is kept and later ones
// are passed over.
bool CSkinParser::CheckAttributeLengths(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  std::string tooLong;
  ForEachAttribute(attributes, [&](const char* attribute, const char* value) {
    if (tooLong.empty() && value != nullptr && std::strlen(value) > kMaxAttributeBytes)
      tooLong = attribute;
  });
  if (tooLong.empty())
    return true;
  return Abort(CurrentDocumentName() + ": line " + std::to_string(GetCurrentLine()) + ": the attribute '" + tooLong +
               "' of '" + name + "' is longer than the " + std::to_string(kMaxAttributeBytes) +
               " bytes an attribute may have");
}

// Both counters rise before any step runs, so elements that are only recorded count as well. So
// does each link of a definition: if A is defined as B and B as a plain element, one A adds three
// to both. The budget only grows during a pass, while m_openElements falls again in EndElement.
bool CSkinParser::StartElement(const char* name, Containers::INamedAttributes& attributes)
{
  if (m_aborted || name == nullptr)
    return false;
  if (!CheckAttributeLengths(name, attributes))
    return false;
  if (++m_expandedElements > m_maxExpandedElements)
    return Abort(LinePrefix() + name + "': the document expands to more than " +
                 std::to_string(m_maxExpandedElements) + " elements");
  if (++m_openElements > kMaxOpenElements)
    return Abort(LinePrefix() + name + "': elements nest more than " + std::to_string(kMaxOpenElements) +
                 " deep (through templates, definitions or the document)");
  const bool result = StartElementSteps(name, attributes);
  if (!result)
    m_success = false;
  return result;
}

// The order of the branches is the grammar of the pre-processor, and EndElementSteps has to mirror
// it. Recorded bodies come first and are stored unsubstituted, so a '$' name in them takes the
// value it has when the body is played.
bool CSkinParser::StartElementSteps(const char* name, Containers::INamedAttributes& attributes)
{
  if (m_repeat.recording)
  {
    m_repeatRecorder.StartElement(name, attributes);
    return true;
  }
  if (m_inDefine)
  {
    // Raised ahead of the reserved-name test, because EndElementSteps lowers it for the refused
    // element too.
    ++m_depth;
    if (m_startCommands.find(name) != m_startCommands.end())
    {
      Report(Core::IMessageLog::kError,
             std::string(name) +
                 ": you cannot redefine reserved elements. Please choose another name for your definition");
      return false;
    }
    SubstituteAttributeVariables(m_scope.variables, attributes, '$', kMaxAttributeBytes);
    if (!CheckAttributeLengths(name, attributes))
      return false;
    m_scope.definitions.Define(name, attributes);
    return true;
  }
  if (m_inTemplate)
  {
    m_scope.templates.StartElement(name, attributes);
    return true;
  }
  if (m_inUndefine)
  {
    ++m_depth;
    (void)m_scope.definitions.Undefine(name);
    return true;
  }
  if (!CheckRoot(name, attributes))
  {
    ++m_depth; // its end still comes
    return false;
  }
  // ApplyDefinition works on the attributes in place, and the recursion then carries them to the
  // base type. Substitution waits until no definition applies any more, so values contributed by a
  // definition are substituted together with the element's own.
  if (const char* baseType = m_scope.definitions.ApplyDefinition(name, attributes))
  {
    // The table may change while the base element is processed.
    const std::string base(baseType);
    if (m_definitionChain >= kMaxDefinitionChain)
      return Abort(LinePrefix() + name + "': definitions chain more than " + std::to_string(kMaxDefinitionChain) +
                   " links");
    ++m_definitionChain;
    (void)StartElement(base.c_str(), attributes);
    --m_definitionChain;
    return true;
  }
  SubstituteAttributeVariables(m_scope.variables, attributes, '$', kMaxAttributeBytes);
  if (!CheckAttributeLengths(name, attributes))
    return false;
  // Templates are looked up before content recording, so a recording receives the elements a
  // template plays and not the template's own tag.
  if (IParsedTemplate* found = m_scope.templates.GetTemplates().Find(name))
    return InstantiateTemplate(name, *found, attributes);
  // The depth is 0 just after StartRecording. A child raises it to 1 and its end lowers it to 0,
  // so the end of the element that started the recording finds 0 and is dispatched normally.
  if (m_contentRecorder != nullptr && m_recordingDepth >= 0)
  {
    ++m_recordingDepth;
    m_contentRecorder->StartElement(name, attributes);
    return true;
  }
  ++m_depth;
  bool handled = false;
  return OnStartElement(name, attributes, handled);
}

// m_rootSeen is reset per pass and not per document, so the root name is refused wherever it comes
// up again. A wrong root fails the pass, but its children are still processed and report their own
// problems.
bool CSkinParser::CheckRoot(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  if (m_rootName.empty())
    return true;
  if (!m_rootSeen)
  {
    m_rootSeen = true;
    if (m_rootName != name)
    {
      Report(Core::IMessageLog::kError, "Invalid file: root element must be '" + m_rootName + "'");
      return false;
    }
    // Runs before definitions and '$' substitution, so the script include sees the root's
    // attributes as written in the document.
    RunBuildTimeScriptInclude(attributes);
    return true;
  }
  if (m_rootName == name)
  {
    Report(Core::IMessageLog::kError, "Invalid file: '" + m_rootName + "' is reserved for root element");
    return false;
  }
  return true;
}

// Pushes exactly one entry onto m_pendingInstances on either way out, and EndTemplateInstance
// takes one off for the end tag. With 128 live instances of a template the next is refused; the
// message is only a warning, but the false still fails the pass.
bool CSkinParser::InstantiateTemplate(const char* name, IParsedTemplate& found,
                                      Containers::INamedAttributes& attributes)
{
  if (found.GetInstanceCount() >= kMaxTemplateInstances)
  {
    Report(Core::IMessageLog::kWarning, std::string("Recursion detected: '") + name +
                                            " has been recursively instantiated more than " +
                                            std::to_string(kMaxTemplateInstances) + " times.");
    m_pendingInstances.push_back(nullptr);
    return false;
  }
  Containers::CNamedAttributes none;
  (void)StartElement(kTemplateInstanceElement, none);
  std::unique_ptr<IParsedTemplateInstance> instance(found.Instantiate(attributes, this));
  // The null marker stops ExpandText from reaching the parameters of the template around this one.
  // Marker and instance are always removed as a pair.
  m_parameterScopes.push_back(nullptr);
  m_parameterScopes.push_back(instance.get());
  // True means the body is finished: its parameters go at once and a null entry waits for the end
  // tag. Otherwise the instance and its scopes stay in place while the element's own children are
  // processed, and the end tag plays the rest.
  if (instance->Play())
  {
    m_parameterScopes.resize(m_parameterScopes.size() - 2);
    instance.reset();
  }
  (void)EndElement(kTemplateInstanceElement);
  m_pendingInstances.push_back(std::move(instance));
  return true;
}

bool CSkinParser::EndElement(const char* name)
{
  if (m_aborted || name == nullptr)
    return false;
  --m_openElements;
  const bool result = EndElementSteps(name);
  if (!result)
    m_success = false;
  return result;
}

// Tells whether an end belongs to the directive itself and must be dispatched, not recorded. A
// REPEAT inside a REPEAT has an end of the same name, which is why the recorder's nesting count
// must be 0 as well.
bool CSkinParser::IsRecordingEnd(const CTemplateParser& recorder, const char* name, const char* directive) const
{
  return recorder.HoldsOnlyRoot() || (std::strcmp(name, directive) == 0 && recorder.GetNestingCount() == 0);
}

bool CSkinParser::EndElementSteps(const char* name)
{
  if (m_repeat.recording && !IsRecordingEnd(m_repeatRecorder, name, "REPEAT"))
  {
    m_repeatRecorder.EndElement(name);
    return true;
  }
  if (m_inTemplate && !IsRecordingEnd(m_scope.templates, name, "TEMPLATE"))
  {
    m_scope.templates.EndElement(name);
    return true;
  }
  // Inside DEFINE and UNDEFINE the starts were definitions, so their ends
  // must not close a base element, a template or a recording.
  const bool defining = m_inDefine || m_inUndefine;
  if (!defining)
  {
    // The start ran as its base type, so the end must too: each link calls EndElement again and
    // takes back one of the counts that StartElement added.
    if (const char* baseType = m_scope.definitions.GetBaseType(name))
    {
      const std::string base(baseType);
      if (m_definitionChain >= kMaxDefinitionChain)
        return Abort(LinePrefix() + name + "': definitions chain more than " +
                     std::to_string(kMaxDefinitionChain) + " links");
      ++m_definitionChain;
      (void)EndElement(base.c_str());
      --m_definitionChain;
      return true;
    }
    if (m_scope.templates.GetTemplates().Find(name) != nullptr)
      return EndTemplateInstance();
    if (m_contentRecorder != nullptr && m_recordingDepth > 0)
    {
      --m_recordingDepth;
      m_contentRecorder->EndElement(name);
      return true;
    }
  }
  bool result = true;
  // Ends of the entries inside DEFINE or UNDEFINE run no command; they only take back the m_depth
  // their starts added.
  if ((m_inDefine && std::strcmp(name, "DEFINE") != 0) || (m_inUndefine && std::strcmp(name, "UNDEFINE") != 0))
    result = true;
  else
  {
    bool handled = false;
    result = OnEndElement(name, handled);
  }
  --m_depth;
  PopLocalVariables();
  return result;
}

// The entry is taken off before the play, since the play may close other templates. If the body of
// A stopped inside an element that is itself template B, B's entry lies under A's: removing A
// first leaves B on top for the end that A's play then sends.
bool CSkinParser::EndTemplateInstance()
{
  if (m_pendingInstances.empty())
    return true;
  std::unique_ptr<IParsedTemplateInstance> instance = std::move(m_pendingInstances.back());
  m_pendingInstances.pop_back();
  if (instance == nullptr)
    return true;
  (void)instance->Play();
  instance.reset();
  if (m_parameterScopes.size() >= 2)
    m_parameterScopes.resize(m_parameterScopes.size() - 2);
  return true;
}

// An element without a command is no failure; it is at most reported, and its children are still
// processed.
bool CSkinParser::OnStartElement(const char* name, const Containers::IConstNamedAttributes& attributes, bool& handled)
{
  handled = false;
  const auto found = m_startCommands.find(name);
  if (found != m_startCommands.end())
  {
    handled = true;
    return found->second->Execute(attributes);
  }
  // The marker of a template's play is the parser's own element: a skin
  // that uses its templates is not told about it.
  if (m_reportUnknownElements && std::strcmp(name, kTemplateInstanceElement) != 0)
    Report(Core::IMessageLog::kInfo, std::string("Skipping '") + name + "': unknown tag");
  return true;
}

// A missing end command is normal and is not reported, since many elements need only a start.
bool CSkinParser::OnEndElement(const char* name, bool& handled)
{
  handled = false;
  const auto found = m_endCommands.find(name);
  if (found == m_endCommands.end())
    return true;
  handled = true;
  return found->second->Execute();
}

// Runs after m_depth has been lowered: a variable noted at depth 3 stays while m_depth is 3 and is
// removed when it drops to 2. The newest entries are at the back, so the loop can stop at the
// first that is still in scope.
void CSkinParser::PopLocalVariables()
{
  while (!m_localVariables.empty() && m_localVariables.back().depth > m_depth)
  {
    m_scope.variables.RemoveValue(m_localVariables.back().name.c_str());
    m_localVariables.pop_back();
  }
}

// Recording --------------------------------------------------------------

void CSkinParser::StartRecording(void* cookie)
{
  if (m_contentRecorder != nullptr)
    return;
  m_contentRecorder = std::make_unique<CTemplateParser>("", nullptr, nullptr);
  Containers::CNamedAttributes id;
  // StopRecording detaches the template by this same id, so the two strings must match.
  id.SetValue("id", "RecordedContent");
  (void)m_contentRecorder->StartTemplate(id);
  m_recordingCookie = cookie;
  m_recordingDepth = 0;
}

IParsedTemplate* CSkinParser::StopRecording(void** cookie)
{
  if (cookie != nullptr)
    *cookie = nullptr;
  if (m_contentRecorder == nullptr)
    return nullptr;
  (void)m_contentRecorder->EndTemplate();
  // Detached before the recorder is destroyed, because the recorder owns the templates still in
  // its table.
  IParsedTemplate* recorded = m_contentRecorder->GetTemplates().Detach("RecordedContent");
  m_contentRecorder.reset();
  if (cookie != nullptr)
    *cookie = m_recordingCookie;
  m_recordingCookie = nullptr;
  m_recordingDepth = 0;
  return recorded;
}

// With the scopes null, A, null, B, R, where R is a REPEAT iteration, the search stops at the
// second null and only B and then R rewrite the text. Variables come last, so a '$' name brought
// in by a parameter value is substituted too.
char* CSkinParser::ExpandText(const char* text) const
{
  Core::CCharString expanded(text != nullptr ? text : "");
  std::size_t bottom = m_parameterScopes.size();
  while (bottom > 0 && m_parameterScopes[bottom - 1] != nullptr)
    --bottom;
  for (std::size_t index = bottom; index < m_parameterScopes.size(); ++index)
  {
    const std::unique_ptr<char[]> rewritten(m_parameterScopes[index]->ExpandParameters(expanded.GetString()));
    expanded = rewritten.get();
  }
  SubstituteVariables(m_scope.variables, expanded, '$', kMaxAttributeBytes);
  return expanded.Detach();
}
} // namespace Korva::AppEngine
