/*
 * Gives scripts typed access to the objects of a dictionary whose dotted and bracketed names, such
 * as "a.b[2]", are turned into a tree. RegisterObjectTypes walks that tree and registers a script
 * class for each distinct shape of node; Connect walks a new tree, places proxies for the objects
 * in a pool and registers the top-level ones as script globals. Registration therefore comes
 * before Connect, which reads the member types, element counts and object count it left behind.
 * Commands made by CompileCommand wait in a list until Build has compiled the module and then
 * compile them. Disconnect cuts the proxies off from their objects, but their memory stays until
 * the library's engine is reset, because the script globals still point at it.
 */
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"
#include "Korva/AppEngine/AngelScript/CASCollectionProxy.h"
#include "Korva/AppEngine/AngelScript/CASEventProviderProxy.h"
#include "Korva/AppEngine/AngelScript/CASObjectsGroupProxy.h"
#include "Korva/AppEngine/AngelScript/CASPropertyProxies.h"
#include "Korva/AppEngine/AngelScript/CASValueProxies.h"
#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/AppEngine/AngelScript/ProxyRegistration.h"
#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"
#include "Korva/Runtime/IDynamicObject.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

namespace Korva::AppEngineAngelScript {

using namespace AngelScript;

// A node of the tree of object names. Children are dotted parts, elements
// bracketed ones ("[2]"), both sorted as byte strings.
struct CASAppScriptEngine::CObjectNode
{
  std::map<std::string, std::unique_ptr<CObjectNode>> children;
  std::map<std::string, std::unique_ptr<CObjectNode>> elements;
  // Null for a node that exists just because a longer name passes through it: "a.b" alone creates
  // "a" without an object.
  Runtime::IDynamicObject* object = nullptr;
  // The full name with its indices emptied: "a.b[2].c" has the pattern "a.b[].c", so the elements
  // of one collection share a pattern.
  std::string pattern;
  // The class name declared for the pattern through SetObjectClassName, or empty.
  std::string className;
  // Set on the root, which has no proxy of its own: its block is a bare array of slots, and its
  // children become script globals.
  bool namespaceOnly = false;
};

namespace {

constexpr const char* kWordCharacters = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";

// The null test is needed because strchr also finds the terminator of the string it searches.
bool IsWordCharacter(char c) { return c != '\0' && std::strchr(kWordCharacters, c) != nullptr; }

// Empty parts are kept, so "a..b" gives "a", "" and "b", and an empty text gives one empty part.
// Splitting "b[2]" at '[' gives "b" and "2]": the closing bracket stays with the index.
std::vector<std::string> Split(const std::string& text, char separator)
{
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start))
  {
    parts.push_back(text.substr(start, found - start));
    start = found + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The index between the brackets of "[n]"; false when it is no number.
bool ParseIndex(const std::string& element, long& index)
{
  // The element must have both brackets, or size() - 2 would wrap; AddObjectToTree stores no other
  // keys among the elements. A negative number passes here and is refused by CreateElements.
  const std::string digits = element.substr(1, element.size() - 2);
  char* end = nullptr;
  index = std::strtol(digits.c_str(), &end, 10);
  return end != digits.c_str();
}

// A null object gives null, so a node without an object can be passed straight in.
template <class I>
I* InterfaceOf(Runtime::IDynamicObject* object)
{
  return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                           : nullptr;
}

} // namespace

namespace {
// "default" is a keyword of the script language: a child of that name is
// reached as "defaultValue", or as the first "defaultValue<n>" that no
// sibling is called, so the renamed child never hides another.
std::string ScriptMemberName(const std::map<std::string, std::unique_ptr<CASAppScriptEngine::CObjectNode>>& siblings,
                             const std::string& name)
{
  // Registration, proxy creation and lookup each call this and must get the same answer, so it
  // depends on nothing but the siblings. With siblings "default" and "defaultValue" the first
  // candidate is taken, and the child becomes "defaultValue1".
  if (name != "default")
    return name;
  std::string candidate = "defaultValue";
  for (int number = 1; siblings.count(candidate) != 0; ++number)
    candidate = "defaultValue" + std::to_string(number);
  return candidate;
}
} // namespace

// A command made before its code can compile; it tells its pending record
// when it goes.
class CASAppScriptEngine::CDeferredCommand : public AngelScriptEngine::CASCommand
{
public:
  CDeferredCommand() : CASCommand(nullptr, false, nullptr), m_alive(std::make_shared<bool>(true)) {}
  // The flag is shared with the pending record, which holds a bare pointer to the command and must
  // read the flag before using it. The flag outlives the command for as long as the record keeps
  // its share.
  ~CDeferredCommand() override { *m_alive = false; }
  CDeferredCommand(const CDeferredCommand&) = delete;
  CDeferredCommand& operator=(const CDeferredCommand&) = delete;

  std::shared_ptr<const bool> GetAliveFlag() const { return m_alive; }

private:
  std::shared_ptr<bool> m_alive;
};

// Life -----------------------------------------------------------------------

CASAppScriptEngine::CASAppScriptEngine() : m_thread(std::this_thread::get_id()) {}

// The order matters: the pool is first retired, then the library's engine goes with the globals
// that point into it, and the proxies' memory is freed last.
CASAppScriptEngine::~CASAppScriptEngine()
{
  Disconnect();
  ReleasePool();
  m_engine.Reset();
  ReleaseRetiredPools();
}

// The script library's global variables point at the proxies of the pool
// they were registered for, and stay registered until the library's engine
// goes, as do the scripts' uncounted handles: a pool replaced by a later
// Connect is only disconnected (its proxies raise the dead-object exception)
// and freed after the engine's Reset.
void CASAppScriptEngine::ReleasePool()
{
  if (m_pool != nullptr)
  {
    m_pool->DisconnectAll();
    RetirePool(*m_pool);
    m_pool = nullptr;
  }
}

// A retired pool is never updated again; until the engine's Reset it keeps
// only its dead proxies, whose memory is what a collection that keeps
// changing costs in the meantime.
void CASAppScriptEngine::RetirePool(CASProxyPool& pool)
{
  pool.ForgetChildren();
  m_retiredPools.push_back(&pool);
}

// Has to run while the watched dictionary still exists, since it calls into it. Calling it again
// does nothing, because the pointer is cleared.
void CASAppScriptEngine::StopWatchingRemovals()
{
  if (m_watchedDictionary != nullptr)
    m_watchedDictionary->GetRemovedEvent().RemoveListener(&m_onObjectRemoved);
  m_watchedDictionary = nullptr;
}

// The object goes with its entry (the dictionary may own it): its proxies
// forget it first, as they do at a disconnect.
void CASAppScriptEngine::OnObjectRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry)
{
  const auto found = m_proxiesByObject.find(entry.object);
  if (found == m_proxiesByObject.end())
    return;
  // One object can be listed in the dictionary under several names and then has a proxy for each.
  for (CASProxyBase* proxy : found->second)
    proxy->Disconnect();
  // Without this, a new object allocated at the same address would be taken for the old one and
  // found with dead proxies.
  m_proxiesByObject.erase(found);
}

// A pool that goes destroys its collection proxies, which retire their
// element pools here in turn: the list is taken until none is left.
void CASAppScriptEngine::ReleaseRetiredPools()
{
  while (!m_retiredPools.empty())
  {
    // The list is moved out before the loop because Release can append to m_retiredPools, and a
    // vector that grows while it is iterated invalidates the iterators.
    const std::vector<CASProxyPool*> pools = std::move(m_retiredPools);
    m_retiredPools.clear();
    for (CASProxyPool* pool : pools)
      pool->Release();
  }
}

// Can be called again on a used engine: it first takes everything down in the destructor's order.
// Without options, garbage collection and the JIT are both on. A false result after the setup
// means that a registration failed; the engine is then still set up.
bool CASAppScriptEngine::Initialize(const AppEngine::ScriptEngineOptions* options)
{
  Disconnect();
  ReleasePool();
  m_engine.Reset();
  ReleaseRetiredPools();
  const bool collect = options == nullptr || options->autoGarbageCollect;
  const bool jit = options == nullptr || options->useJIT;
  if (!m_engine.Setup(nullptr, collect, jit) || m_engine.GetEngine() == nullptr)
    return false;
  m_engine.SetTimeLimit(kRunTimeLimitMilliseconds);
  asIScriptEngine* engine = m_engine.GetEngine();
  bool registered = true;
  for (bool (*registration)(asIScriptEngine*, const char*, const char*) :
       {&RegisterASObject, &RegisterASEvent, &RegisterASConstParam, &RegisterASParam, &RegisterASConstCurve,
        &RegisterASCurve, &RegisterASConstSurface, &RegisterASSurface, &RegisterASConstProperty, &RegisterASProperty,
        &RegisterASConstGroup, &RegisterASGroup, &RegisterASConstString, &RegisterASString, &RegisterASAction})
    registered = registration(engine, nullptr, "Kv") && registered;
  const AngelScriptEngine::CScriptRegistrar script(engine);
  // The function is bound to this object, so the engine must stay at its address while scripts can
  // call it.
  script.Global("ref@ getObjectById(const string &in)",
                AngelScriptEngine::GlobalMethodCall<&CASAppScriptEngine::GetObjectById>(script.GetForm()), this);
  return registered;
}

// Leaves the library's engine and the pool's memory in place and cuts what ties them to the model:
// the log, the pending commands, the removal listener and the proxies' objects. The dictionary
// must still exist at this point.
void CASAppScriptEngine::Disconnect()
{
  // Makes the next Build compile the module again.
  m_built = false;
  m_engine.SetErrorLog(nullptr);
  for (CPendingCommand& pending : m_pendingCommands)
    if (*pending.alive)
      pending.command->SetScript(nullptr, false);
  m_pendingCommands.clear();
  StopWatchingRemovals();
  // The pool is disconnected but kept, as script globals still point at its proxies. ReleasePool
  // retires it later.
  if (m_pool != nullptr)
    m_pool->DisconnectAll();
  m_proxiesByObject.clear();
  m_objectCount = 0;
  m_dictionary = nullptr;
  m_memberTypes.clear();
  m_elementCounts.clear();
  m_declaredClasses.clear();
  m_generatedClasses.clear();
  m_namedClasses.clear();
}

// The object tree ---------------------------------------------------------------

std::unique_ptr<CASAppScriptEngine::CObjectNode>
CASAppScriptEngine::BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects) const
{
  // The root stands for the global scope and has no object. A dictionary that gives no iterator
  // yields this empty root, not null.
  auto root = std::make_unique<CObjectNode>();
  root->namespaceOnly = true;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  if (names == nullptr)
    return root;
  for (names->Start(); !names->IsDone(); names->Next())
    if (const char* name = names->GetCurrent())
      AddObjectToTree(*root, name, objects.GetObject(name));
  return root;
}

// Walks down from the root and creates the nodes that are missing. For "a.b[2]" it goes to child
// "a", child "b" and element "[2]", while the pattern grows from "a" to "a.b" to "a.b[]". Names
// may come in any order: a node made on the way to a longer name receives its object when its own
// name turns up. A name dropped halfway leaves the nodes of its earlier parts in the tree.
void CASAppScriptEngine::AddObjectToTree(CObjectNode& root, const std::string& name,
                                         Runtime::IDynamicObject* object) const
{
  CObjectNode* node = &root;
  std::string pattern;
  for (const std::string& part : Split(name, '.'))
  {
    const std::vector<std::string> subParts = Split(part, '[');
    for (std::size_t index = 0; index < subParts.size() && node != nullptr; ++index)
    {
      std::string childName;
      if (index == 0)
      {
        childName = subParts[0];
        pattern += pattern.empty() ? childName : "." + childName;
      }
      else
      {
        childName = "[" + subParts[index];
        pattern += "[]";
      }
      // An empty part, or a bracket that does not end its part, drops the
      // object.
      if (childName.empty() || (childName[0] == '[' && childName.find(']') != childName.size() - 1))
        return;
      auto& siblings = childName[0] == '[' ? node->elements : node->children;
      auto& child = siblings[childName];
      if (child == nullptr)
      {
        child = std::make_unique<CObjectNode>();
        // Looked up by pattern and not by name, so one declaration for "a.b[]" gives the class to
        // each element of "a.b".
        const auto declared = m_declaredClasses.find(pattern);
        if (declared != m_declaredClasses.end())
          child->className = declared->second;
      }
      child->pattern = pattern;
      node = child.get();
    }
  }
  if (node != &root)
    node->object = object;
}

// Types ------------------------------------------------------------------------

bool CASAppScriptEngine::SetObjectClassName(const char* pattern, const char* className)
{
  if (pattern == nullptr || *pattern == '\0' || className == nullptr)
    return false;
  // The first declaration for a pattern stays, and a second one returns false. Call this before
  // RegisterObjectTypes, which reads the declarations; Connect and Disconnect clear them.
  return m_declaredClasses.emplace(pattern, className).second;
}

bool CASAppScriptEngine::RegisterObjectTypes(const Runtime::IConstDynamicObjectsDictionary& objects,
                                             Core::IMessageLog* log)
{
  const std::unique_ptr<CObjectNode> root = BuildTree(objects);
  // The root has no type of its own and leaves this string empty.
  std::string unused;
  // Connect passes this count to the constructor of the pool it creates.
  m_objectCount = RegisterNodeType(*root, unused, log);
  return true;
}

bool CASAppScriptEngine::PreCompileModel(const AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog* log)
{
  return RegisterObjectTypes(objects, log);
}

// Works depth first, because a class can be declared only after the classes of its members exist.
// typeName receives the qualified name for the parent to use in its own declaration, and the
// result is the node's share of the object count that Connect hands to the pool.
std::size_t CASAppScriptEngine::RegisterNodeType(const CObjectNode& node, std::string& typeName,
                                                 Core::IMessageLog* log)
{
  if (m_engine.GetEngine() == nullptr)
    return 1;
  std::vector<CMember> members;
  for (const auto& [name, child] : node.children)
  {
    std::string childType;
    const std::size_t count = RegisterNodeType(*child, childType, log);
    if (count != 0 && !childType.empty())
      members.push_back({ScriptMemberName(node.children, name), childType, count});
  }
  std::string elementType;
  std::size_t elementCount = 0;
  // One element stands for the whole collection, and the classes of the others are not examined.
  // The keys sort as byte strings, so of "[2]" and "[10]" it is "[10]" that is used.
  if (!node.elements.empty())
    elementCount = RegisterNodeType(*node.elements.begin()->second, elementType, log);

  if (node.namespaceOnly)
  {
    // The types of the top-level objects are kept under their script names; CreateProxyObject
    // needs them to declare the globals.
    std::size_t total = 0;
    for (const CMember& member : members)
    {
      m_memberTypes.emplace(member.name, member.type);
      total += member.count;
    }
    return total;
  }
  const int kind = GetProxyKind(node.object);
  const std::string base = GetProxyKindName(kind);
  // A node with neither members nor elements needs no class of its own and uses the one that
  // Initialize registered for its kind.
  if (members.empty() && elementType.empty())
  {
    typeName = "Kv::" + base;
    return 1;
  }
  // Kept under the pattern for ConstructProxy, which passes the count to the collection's proxy.
  // The first count stored for a pattern stays.
  if (kind == kCollectionKind && !elementType.empty() && elementCount != 0 && !node.pattern.empty())
    m_elementCounts.emplace(node.pattern, elementCount);

  // The signature describes the shape of the class. A kind K with one child "a" of type Kv::P
  // gives "K{Kv::P a;}". Children come in map order, so two nodes of the same kind with the same
  // names and types give the same text and share one class.
  std::string signature = base + "{";
  if (!elementType.empty())
    signature += elementType + "[];";
  for (const CMember& member : members)
    signature += member.type + " " + member.name + ";";
  signature += "}";

  std::string className;
  std::size_t count = 0;
  const auto generated = m_generatedClasses.find(signature);
  if (generated != m_generatedClasses.end())
  {
    className = generated->second;
    count = elementType.empty() ? members.size() + 1 : 1;
  }
  else
  {
    // The counter runs on after a Disconnect or Connect, although the signatures are forgotten
    // there: the classes registered earlier are still in the library, and their names cannot be
    // used again.
    className = "_" + base + "Class" + std::to_string(++m_classCounter);
    m_generatedClasses.emplace(signature, className);
    count = RegisterProxyClass(kind, className, "Kv", members, elementType);
  }
  std::string nameSpace = "Kv";
  // A declared name belongs to the first shape that uses it, and its class is registered in the
  // global namespace. A later node of the same shape shares it. A node of another shape stays with
  // its generated class in "Kv" and the log gets a warning, so scripts can still reach the object.
  if (!node.className.empty())
  {
    const auto named = m_namedClasses.find(node.className);
    if (named == m_namedClasses.end())
    {
      m_namedClasses.emplace(node.className, signature);
      count = RegisterProxyClass(kind, node.className, "", members, elementType);
      className = node.className;
      nameSpace.clear();
    }
    else if (named->second == signature)
    {
      className = node.className;
      nameSpace.clear();
    }
    else if (log != nullptr)
    {
      const std::string warning = node.pattern + " is incompatible with previous definition of " + node.className +
                                  ":\n" + signature + "\nvs\n" + named->second;
      log->AddMessage(Core::IMessageLog::kWarning, warning.c_str(), 0);
    }
  }
  typeName = nameSpace.empty() ? className : nameSpace + "::" + className;
  return count;
}

// Registers the kind's class, then one property for each member. The members must be in the order
// of the node's children, since the position alone ties a property to its slot.
std::size_t CASAppScriptEngine::RegisterProxyClass(int kind, const std::string& className, const char* nameSpace,
                                                   const std::vector<CMember>& members, const std::string& elementType)
{
  asIScriptEngine* engine = m_engine.GetEngine();
  RegisterASKind(engine, kind, className.c_str(), elementType.c_str(), nameSpace);
  // RegisterObjectProperty looks the class up in the default namespace, which is therefore
  // switched for the loop and put back afterwards.
  const std::string previous = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace(nameSpace);
  std::size_t count = 1;
  for (std::size_t index = 0; index < members.size(); ++index)
  {
    // The child is the object its slot points at (an indirect member), not
    // a handle: the slots hold no reference of their own, so a script must
    // not replace what they point at, and reading a child costs no
    // reference counting. The slots of object nodes are never null.
    const std::string declaration = members[index].type + " " + members[index].name;
    // The slots follow the proxy in its block, and CreateProxyObject lays them out the same way.
    // With 8-byte pointers the member at index 2 is found through the pointer 16 bytes after the
    // end of the proxy.
    engine->RegisterObjectProperty(className.c_str(), declaration.c_str(), 0,
                                   static_cast<int>(GetProxySize(kind) + index * sizeof(void*)), true);
    count += members[index].count;
  }
  engine->SetDefaultNamespace(previous.c_str());
  return count;
}

// Proxies ------------------------------------------------------------------------

bool CASAppScriptEngine::Connect(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log)
{
  StopWatchingRemovals();
  m_dictionary = &objects;
  const std::unique_ptr<CObjectNode> root = BuildTree(objects);
  ReleasePool();
  m_proxiesByObject.clear();
  // Listening changes nothing the dictionary answers.
  m_watchedDictionary = const_cast<Runtime::IConstDynamicObjectsDictionary*>(&objects);
  m_watchedDictionary->GetRemovedEvent().AddListener(m_onObjectRemoved);
  m_pool = new CASProxyPool(m_objectCount);
  m_pool->SetInitialized();
  // m_pool is set before this call because CreateProxyObject compares against it to decide which
  // proxies to record. The root block is an array of slots and no proxy; the cast just lets the
  // pool carry its address, and UpdateProxyObjects reads it as slots again.
  m_pool->SetRoot(static_cast<CASProxyBase*>(CreateProxyObject(*root, *m_pool, log)));
  // The registration data has served its purpose and would mix with that of the next model.
  // m_elementCounts stays, because ConstructProxy still reads it when a collection change brings
  // new elements.
  m_memberTypes.clear();
  m_declaredClasses.clear();
  m_generatedClasses.clear();
  m_namedClasses.clear();
  return true;
}

bool CASAppScriptEngine::BuildScriptModel(AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog* log)
{
  return Connect(objects, log);
}

// Creates the block for a node and, by recursion, those of its children. An object node's block is
// the proxy followed by one pointer per child; the root's block has the pointers alone. The result
// is the address of the block, or null without an engine or for a root without children.
void* CASAppScriptEngine::CreateProxyObject(const CObjectNode& node, CASProxyPool& pool, Core::IMessageLog* log)
{
  asIScriptEngine* engine = m_engine.GetEngine();
  if (engine == nullptr)
    return nullptr;
  std::vector<std::string> childNames;
  for (const auto& [name, child] : node.children)
    childNames.push_back(name);

  if (node.namespaceOnly)
  {
    if (node.children.empty())
      return nullptr;
    auto** slots = static_cast<void**>(pool.NewBlock(node.children.size() * sizeof(void*)));
    // The names are recorded in slot order, as UpdateProxyObjects later finds a child's slot by
    // the position of its name.
    pool.RecordChildren(slots, childNames);
    std::size_t index = 0;
    for (const auto& [name, child] : node.children)
    {
      void* proxy = CreateProxyObject(*child, pool, log);
      slots[index++] = proxy;
      const std::string memberName = ScriptMemberName(node.children, name);
      const auto type = m_memberTypes.find(memberName);
      // An object that was not there when the types were registered gets its proxy but no global.
      if (proxy == nullptr || type == m_memberTypes.end())
        continue;
      const std::string declaration = type->second + " " + memberName;
      // The global is the proxy itself and not a handle to it, so the library keeps this address
      // until its engine goes. A failure is logged and the loop goes on with the next object.
      if (engine->RegisterGlobalProperty(declaration.c_str(), proxy) < 0 && log != nullptr)
        log->AddMessage(Core::IMessageLog::kError, (declaration + ": cannot create script object;").c_str(), 0);
    }
    return slots;
  }

  const int kind = GetProxyKind(node.object);
  void* block = pool.NewBlock(GetProxySize(kind) + node.children.size() * sizeof(void*));
  pool.RecordChildren(block, childNames);
  CASProxyBase* proxy = ConstructProxy(kind, block, pool, node);
  // Only proxies of the main pool are recorded, so OnObjectRemoved finds these and not the ones in
  // the element pools of collections.
  if (&pool == m_pool && node.object != nullptr)
    m_proxiesByObject[node.object].push_back(proxy);
  // With 0 kept elements, each element gets fresh proxies.
  if (kind == kCollectionKind)
    CreateElements(static_cast<CASCollectionProxy&>(*proxy), node, 0);
  std::size_t index = 0;
  for (const auto& entry : node.children)
    *proxy->GetChildSlot(GetProxySize(kind), index++) =
        static_cast<CASProxyBase*>(CreateProxyObject(*entry.second, pool, log));
  return proxy;
}

// Constructs the proxy inside a block of the pool, so it must not be deleted by itself. Each case
// has to build the class whose size GetProxySize gives for that kind, because the child slots
// start right behind it.
CASProxyBase* CASAppScriptEngine::ConstructProxy(int kind, void* block, CASProxyPool& pool, const CObjectNode& node)
{
  Runtime::IDynamicObject* object = node.object;
  switch (kind)
  {
  case kParamKind:
    return new (block) CASCaptureParamProxy(pool, InterfaceOf<DataModel::ICaptureParam>(object));
  case kConstParamKind:
    return new (block) CASConstCaptureParamProxy(pool, InterfaceOf<DataModel::IConstCaptureParam>(object));
  case kStringKind:
    return new (block) CASCaptureStringProxy(pool, InterfaceOf<DataModel::ICaptureString>(object));
  case kConstStringKind:
    return new (block) CASConstCaptureStringProxy(pool, InterfaceOf<DataModel::IConstCaptureString>(object));
  case kCurveKind:
    return new (block) CASCaptureCurveProxy(pool, InterfaceOf<DataModel::ICaptureCurve>(object));
  case kConstCurveKind:
    return new (block) CASConstCaptureCurveProxy(pool, InterfaceOf<DataModel::IConstCaptureCurve>(object));
  case kSurfaceKind:
    return new (block) CASCaptureSurfaceProxy(pool, InterfaceOf<DataModel::ICaptureSurface>(object));
  case kConstSurfaceKind:
    return new (block) CASConstCaptureSurfaceProxy(pool, InterfaceOf<DataModel::IConstCaptureSurface>(object));
  case kPropertyKind:
    return new (block) CASCaptureCustomPropertyProxy(pool, object);
  case kConstPropertyKind:
    return new (block) CASConstCaptureCustomPropertyProxy(pool, object);
  case kGroupKind:
    return new (block) CASObjectsGroupProxy(pool, object, *this);
  case kConstGroupKind:
    return new (block) CASConstObjectsGroupProxy(pool, object, *this);
  case kActionKind:
    return new (block) CASConstActionProxy(pool, InterfaceOf<DataModel::Objects::IConstAction>(object));
  case kCollectionKind:
  {
    // A collection without an entry, for example one that had no elements when the types were
    // registered, gets 0.
    const auto count = m_elementCounts.find(node.pattern);
    return new (block) CASCollectionProxy(pool, InterfaceOf<DataModel::IConstCollection>(object),
                                          count != m_elementCounts.end() ? count->second : 0, *this);
  }
  case kEventKind:
    return new (block) CASEventProviderProxy(pool, *this, InterfaceOf<Core::IEventProvider>(object));
  default:
    // Kinds without a case of their own get the plain base proxy.
    return new (block) CASProxyBase(pool);
  }
}

// The elements below keptElements keep their proxies (updated in place);
// the others get fresh ones in their own pools.
void CASAppScriptEngine::CreateElements(CASCollectionProxy& collection, const CObjectNode& node,
                                        std::size_t keptElements)
{
  // A starting value that the loop raises when the indices have gaps: with "[0]" and "[5]" the
  // count starts at 2, and index 5 raises it to 6.
  collection.SetElementCount(node.elements.size());
  for (const auto& [name, element] : node.elements)
  {
    long index = 0;
    if (!ParseIndex(name, index) || index < 0)
      continue;
    const auto position = static_cast<std::size_t>(index);
    if (position >= collection.GetElementCount())
      collection.SetElementCount(position + 1);
    CASProxyPool& pool = *collection.GetElementPool(position);
    // Updating in place keeps the element's proxies at their addresses, which matters to scripts
    // that hold uncounted handles to them.
    if (position < keptElements && pool.IsInitialized() && pool.GetRoot() != nullptr)
    {
      UpdateProxyObjects(*element, pool, pool.GetRoot());
      continue;
    }
    pool.SetInitialized();
    pool.SetRoot(static_cast<CASProxyBase*>(CreateProxyObject(*element, pool, nullptr)));
  }
}

void CASAppScriptEngine::OnCollectionChangeEnd()
{
  // Changes can nest, and the tree is rebuilt just once, at the last end: with the counter at 2
  // the first call lowers it to 1 and returns, and the second reaches 0 and updates. An end with
  // the counter already at 0 is ignored, so it cannot wrap.
  if (m_pendingChanges == 0 || --m_pendingChanges != 0 || m_dictionary == nullptr)
    return;
  const std::unique_ptr<CObjectNode> root = BuildTree(*m_dictionary);
  if (m_pool != nullptr)
    UpdateProxyObjects(*root, *m_pool, m_pool->GetRoot());
}

// Children are matched by name against the slots the block was made with:
// objects added to the dictionary since then have no slot and are left out.
void CASAppScriptEngine::UpdateProxyObjects(const CObjectNode& node, CASProxyPool& pool, void* block)
{
  if (m_engine.GetEngine() == nullptr || block == nullptr)
    return;
  const std::vector<std::string>* slots = pool.GetChildren(block);
  if (slots == nullptr)
    return;
  // Returns the block a child's slot points at, or null for a name without a slot, on which the
  // recursive call returns at once. The slots start proxySize bytes into the block, which is 0 for
  // the root.
  const auto childSlot = [&](std::size_t proxySize, const std::string& name) -> void* {
    for (std::size_t index = 0; index < slots->size(); ++index)
      if ((*slots)[index] == name)
        return reinterpret_cast<void**>(static_cast<std::byte*>(block) + proxySize)[index];
    return nullptr;
  };
  if (node.namespaceOnly)
  {
    for (const auto& [name, child] : node.children)
      UpdateProxyObjects(*child, pool, childSlot(0, name));
    return;
  }
  auto* proxy = static_cast<CASProxyBase*>(block);
  if (proxy->GetKind() == kCollectionKind && InterfaceOf<DataModel::IConstCollection>(node.object) != nullptr)
  {
    auto& collection = static_cast<CASCollectionProxy&>(*proxy);
    // The old count is read before CreateElements changes it. When a collection grows from 3 to 5
    // elements, positions 0 to 2 are updated and 3 and 4 are created.
    CreateElements(collection, node, collection.GetElementCount());
  }
  for (const auto& [name, child] : node.children)
    UpdateProxyObjects(*child, pool, childSlot(GetProxySize(proxy->GetKind()), name));
}

// Scripts --------------------------------------------------------------------------

bool CASAppScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
  return m_engine.AddScriptFile(path, log);
}

bool CASAppScriptEngine::AddScriptCode(const char* name, const char* code, Core::IMessageLog* log, int lineOffset)
{
  return m_engine.AddScriptCode(name, code, log, lineOffset);
}

// Puts thisName in place of the word "this" outside string literals. With the name "a.b", the code
// this.x = "this" becomes a.b.x = "this". Comments are not recognised, so the word is replaced
// there too.
std::string CASAppScriptEngine::ReplaceThis(const std::string& code, const std::string& thisName)
{
  std::string result;
  result.reserve(code.size());
  std::size_t position = 0;
  while (position < code.size())
  {
    const char c = code[position];
    // Tested before the single quote, since three quotes would otherwise read as an empty string
    // followed by the start of another. A block without an end is copied up to the end of the
    // code.
    if (code.compare(position, 3, "\"\"\"") == 0)
    {
      const std::size_t end = code.find("\"\"\"", position + 3);
      const std::size_t stop = end == std::string::npos ? code.size() : end + 3;
      result.append(code, position, stop - position);
      position = stop;
      continue;
    }
    if (c == '"' || c == '\'')
    {
      std::size_t end = position + 1;
      while (end < code.size() && code[end] != c)
        end += code[end] == '\\' ? 2 : 1;
      const std::size_t stop = std::min(end + 1, code.size());
      result.append(code, position, stop - position);
      position = stop;
      continue;
    }
    // Both neighbours are checked so that longer words such as "thisValue" or "_this" are left
    // alone.
    const bool wordStart = position == 0 || !IsWordCharacter(code[position - 1]);
    if (wordStart && code.compare(position, 4, "this") == 0 &&
        (position + 4 >= code.size() || !IsWordCharacter(code[position + 4])))
    {
      result += thisName;
      position += 4;
      continue;
    }
    result += c;
    ++position;
  }
  return result;
}

// Returns a command at once, without a script; Build compiles its code later, when the module and
// the objects it refers to are there. The pending record does not own the command, so the caller
// may delete it before Build. Null arguments count as empty strings, and an empty thisName leaves
// the code unchanged.
Core::ICommand* CASAppScriptEngine::CompileCommand(const char* code, const char* thisName, const char* sectionName,
                                                   int line)
{
  auto* command = new CDeferredCommand();
  const std::string text = code != nullptr ? code : "";
  const std::string replacement = thisName != nullptr ? thisName : "";
  m_pendingCommands.push_back({replacement, replacement.empty() ? text : ReplaceThis(text, replacement),
                               sectionName != nullptr ? sectionName : "", line, command, command->GetAliveFlag()});
  return command;
}

// Can be called repeatedly: the module is built once until the next Disconnect, and later calls
// compile the commands added since. The result is false when the module or one of the commands of
// this call failed.
bool CASAppScriptEngine::Build(Core::IMessageLog* log)
{
  bool result = true;
  if (!m_built)
  {
    // A module that does not build has reported its errors; the commands
    // still compile, each on its own (those that call into the module fail
    // with their own errors).
    result = m_engine.Build(log);
    // Set after a failed build too, so the module is not built again and its errors are not
    // reported twice.
    m_built = true;
  }
  for (CPendingCommand& pending : m_pendingCommands)
  {
    // Skips commands that were destroyed while they waited or that already have a script.
    if (!*pending.alive || pending.command->GetScript() != nullptr)
      continue;
    AngelScriptEngine::IASScript* script =
        m_engine.CompileScript(pending.code.c_str(), log, pending.sectionName.c_str(), pending.line);
    pending.command->SetScript(script, true);
    result = script != nullptr && result;
  }
  // Commands that failed are dropped as well; a later Build does not try them again.
  m_pendingCommands.clear();
  // What the scripts report when they run later (a stop by the time limit,
  // an exception in a callback) goes to the log the model was built with,
  // as its actions' reports do: without one, nothing says why a click did
  // nothing. Their "print" goes where it went. The model's owner keeps that
  // log until it disconnects.
  if (log != nullptr)
    m_engine.SetErrorLog(log);
  return result;
}

// Lookups ----------------------------------------------------------------------------

namespace {
// The first method of that name of the type, or null.
asIScriptFunction* FindMethod(const asITypeInfo& type, const char* name)
{
  for (asUINT index = 0; index < type.GetMethodCount(); ++index)
    if (asIScriptFunction* method = type.GetMethodByIndex(index); std::strcmp(method->GetName(), name) == 0)
      return method;
  return nullptr;
}

// The property of that name of the current object: the object its slot
// points at (children are indirect members), with its type.
bool StepIntoProperty(asIScriptEngine& engine, const std::string& name, void*& current, int& typeId)
{
  // On success current and typeId both move on to the child, so the next step can start from them.
  // On failure they are left unchanged.
  asITypeInfo* type = engine.GetTypeInfoById(typeId);
  for (asUINT property = 0; type != nullptr && property < type->GetPropertyCount(); ++property)
  {
    const char* propertyName = nullptr;
    int propertyType = 0;
    int offset = 0;
    int compositeOffset = 0;
    bool indirect = false;
    type->GetProperty(property, &propertyName, &propertyType, nullptr, nullptr, &offset, nullptr, nullptr,
                      &compositeOffset, &indirect);
    if (propertyName != nullptr && name == propertyName)
    {
      typeId = propertyType;
      auto* base = static_cast<std::byte*>(current);
      // For an indirect member the slot at compositeOffset is read first and offset is added to
      // the pointer found there. RegisterProxyClass registers its members with offset 0, so the
      // result is the child's proxy itself.
      current = indirect ? *reinterpret_cast<std::byte**>(base + compositeOffset) + offset
                         : *reinterpret_cast<void**>(base + offset);
      return true;
    }
  }
  return false;
}

// "<index>]" of a collection object: its element's proxy, typed as the
// collection class's index operator answers it. Anything else (a group's
// index takes a name, an index out of range or not built yet) fails.
bool StepIntoElement(asIScriptEngine& engine, const std::string& indexText, void*& current, int& typeId)
{
  const asITypeInfo* type = engine.GetTypeInfoById(typeId);
  const asIScriptFunction* access = type != nullptr ? FindMethod(*type, "opIndex") : nullptr;
  int parameterType = 0;
  // The parameter type tells the collection classes from others that have an index operator, and
  // the cast further down relies on it. The text must hold at least one character before the
  // closing bracket.
  if (access == nullptr || access->GetParamCount() != 1 || access->GetParam(0, &parameterType) < 0 ||
      parameterType != asTYPEID_UINT32 || indexText.size() < 2 || indexText.back() != ']')
    return false;
  unsigned long index = 0;
  for (std::size_t at = 0; at + 1 < indexText.size(); ++at)
  {
    const char digit = indexText[at];
    // The limit is tested before the multiplication, so index stays at or below 10000009 and
    // cannot overflow. The text "12]" gives 1 and then 12.
    if (digit < '0' || digit > '9' || index > 1000000)
      return false;
    index = index * 10 + static_cast<unsigned long>(digit - '0');
  }
  // Only the collection classes index by number.
  auto& collection = *static_cast<CASCollectionProxy*>(static_cast<CASProxyBase*>(current));
  if (index >= collection.GetElementCount())
    return false;
  const CASProxyPool* pool = collection.GetElementPool(index);
  if (pool == nullptr || !pool->IsInitialized() || pool->GetRoot() == nullptr)
    return false;
  current = pool->GetRoot();
  typeId = access->GetReturnTypeId();
  return true;
}
} // namespace

// Follows the id through the registered script types. For "a.b[2]" it takes the global "a", its
// property "b" and then element 2, carrying the address and type id from step to step. An id that
// cannot be followed to its end gives an empty handle, as does a call without an engine or a
// module.
CScriptHandle CASAppScriptEngine::GetObjectById(const std::string& id)
{
  // The lookup makes proxies, which belong to the engine's thread.
  if (RaiseOnScriptThread())
    return {};
  asIScriptEngine* engine = m_engine.GetEngine();
  if (engine == nullptr || m_engine.GetModule() == nullptr || id.empty())
    return {};
  // A child called "default" goes by another name in scripts, chosen among
  // its siblings: the tree tells which, and is made only when needed.
  std::unique_ptr<CObjectNode> tree;
  if (m_dictionary != nullptr && (id == "default" || id.find("default") != std::string::npos))
    tree = BuildTree(*m_dictionary);
  const CObjectNode* node = tree.get();
  void* current = nullptr;
  int typeId = 0;
  bool first = true;
  for (const std::string& part : Split(id, '.'))
  {
    const std::vector<std::string> subParts = Split(part, '[');
    for (std::size_t index = 0; index < subParts.size(); ++index)
    {
      if (index > 0)
      {
        if (first || !StepIntoElement(*engine, subParts[index], current, typeId))
          return {};
        // The tree, when there is one, is walked in step with the proxies, so that node is the
        // parent whose children the next name is looked up among.
        if (node != nullptr)
        {
          const auto element = node->elements.find("[" + subParts[index]);
          if (element == node->elements.end())
            return {};
          node = element->second.get();
        }
        continue;
      }
      std::string name = subParts[0];
      // With the tree, only the model's own names are found.
      if (node != nullptr)
      {
        const auto child = node->children.find(name);
        if (child == node->children.end())
          return {};
        // The siblings are needed to find the name under which the child was registered, so this
        // runs before node moves on to the child.
        name = ScriptMemberName(node->children, name);
        node = child->second.get();
      }
      // The first name is a global; the later ones are properties of the object reached so far.
      if (first)
      {
        first = false;
        const int property = engine->GetGlobalPropertyIndexByName(name.c_str());
        if (property < 0 || engine->GetGlobalPropertyByIndex(property, nullptr, nullptr, &typeId, nullptr, nullptr,
                                                             &current) < 0)
          return {};
        continue;
      }
      if (!StepIntoProperty(*engine, name, current, typeId))
        return {};
    }
    // Checked after each part, because the next step would read memory through this pointer.
    if (current == nullptr)
      return {};
  }
  if (current == nullptr || (typeId & 0x5C000000) == 0)
    return {};
  CScriptHandle handle;
  handle.Set(current, engine->GetTypeInfoById(typeId));
  return handle;
}

CScriptHandle CASAppScriptEngine::GetObjectHandle(const Runtime::IDynamicObject* object)
{
  if (m_dictionary == nullptr || object == nullptr)
    return {};
  // The dictionary is searched name by name, so the cost grows with the number of objects. The
  // first name that leads to the object decides: if GetObjectById cannot follow it, the handle is
  // empty, and no other name is tried.
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_dictionary->CreateNamesIterator());
  if (names == nullptr)
    return {};
  for (names->Start(); !names->IsDone(); names->Next())
    if (const char* name = names->GetCurrent(); name != nullptr && m_dictionary->GetObject(name) == object)
      return GetObjectById(name);
  return {};
}

// Factory -----------------------------------------------------------------------------

CASAppScriptEngineFactory& CASAppScriptEngineFactory::GetInstance()
{
  // Created at the first call; the language makes this initialisation happen once even when
  // several threads arrive together.
  static CASAppScriptEngineFactory instance;
  return instance;
}

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::CreateEngine(const AppEngine::ScriptEngineOptions& options)
{
  // The unique_ptr destroys the engine when Initialize fails, and null is returned. On success the
  // caller takes over the ownership.
  auto engine = std::make_unique<CASAppScriptEngine>();
  if (!engine->Initialize(&options))
    return nullptr;
  engine->RequireAddOn("Kv::GUI");
  return engine.release();
}

} // namespace Korva::AppEngineAngelScript
