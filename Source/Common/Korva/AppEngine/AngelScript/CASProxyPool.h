#pragma once

#include "Korva/AngelScriptEngine/CScriptRunControl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korva::AppEngineAngelScript {

class CASProxyPool;

// The text of the script exception of every operation on a proxy whose model
// object is gone (or lacks the interface the operation needs).
inline constexpr const char* kDeadObjectAccess = "Dead object access";
// Raises that exception on the active script context, if any.
void RaiseDeadObjectAccess();
// Raises a script exception of that text on the active script context.
void RaiseScriptException(const char* text);
// The text of the script exception of every model operation on a script
// thread (the "Thread" add-on), where the model's objects may not be used.
inline constexpr const char* kModelOnScriptThread =
    "The skin's objects cannot be used in a script thread, only on the skin's own thread";
void RaiseModelOnScriptThread();
// True, with that exception raised, on a script thread. Inline: every model
// operation of a script asks it, and a script thread runs only its own
// engine's code, so any script thread is one of the proxies' engine.
inline bool RaiseOnScriptThread()
{
  if (!AngelScriptEngine::CScriptRunControl::IsAnyScriptThread()) [[likely]]
    return false;
  RaiseModelOnScriptThread();
  return true;
}

// The script side of one model object. Proxies are built in place in
// zero-filled memory blocks owned by their pool, followed by one handle slot
// per child object (the handle properties of a generated script class read
// them). The script engine does not count handles to proxies: a pool is
// freed only after the library's engine that could hold them has been shut
// down (see CASAppScriptEngine), and until then a proxy whose model object
// went raises the dead-object exception.
//
// Threads: a proxy, its pool and its count belong to the thread that runs
// the application script engine; nothing is locked.
class CASProxyBase
{
public:
  explicit CASProxyBase(CASProxyPool& pool);
  CASProxyBase(const CASProxyBase&) = delete;
  CASProxyBase& operator=(const CASProxyBase&) = delete;

  // Forgets the model object: every later operation raises the dead-object
  // exception.
  virtual void Disconnect() {}
  // Releases what the proxy owns that needs the other proxies alive; the
  // destructors of all proxies run after every Destroy.
  virtual void Destroy() {}

  int GetKind() const { return m_kind; }
  CASProxyPool& GetPool() const { return *m_pool; }
  // The handle slot of child index, right after a proxy of proxySize bytes.
  CASProxyBase** GetChildSlot(std::size_t proxySize, std::size_t index);

protected:
  // Run by the pool after Destroy, in place; the pool frees the memory.
  virtual ~CASProxyBase() = default;
  void SetKind(int kind) { m_kind = kind; }

private:
  friend class CASProxyPool;
  std::int32_t m_kind = 0;
  CASProxyPool* m_pool;
};

// The owner of the proxies of one connection (or one collection element).
class CASProxyPool
{
public:
  explicit CASProxyPool(std::size_t reservedBlocks);
  CASProxyPool(const CASProxyPool&) = delete;
  CASProxyPool& operator=(const CASProxyPool&) = delete;

  // A zero-filled block of size bytes, freed with the pool.
  void* NewBlock(std::size_t size);
  void Append(CASProxyBase& proxy) { m_proxies.push_back(&proxy); }
  // Disconnect on every proxy, in creation order.
  void DisconnectAll();

  void AddRef() { ++m_refCount; }
  // At zero: disconnects and destroys every proxy, frees the blocks and the
  // pool. Its owner releases it only once the library's engine is gone.
  void Release()
  {
    if (--m_refCount == 0)
      delete this;
  }

  // The names of the children whose proxies fill a block's handle slots, in
  // slot order, so that a later update matches children by name and never
  // reads a slot the block does not have.
  void RecordChildren(const void* block, std::vector<std::string> names) { m_children[block] = std::move(names); }
  const std::vector<std::string>* GetChildren(const void* block) const
  {
    const auto found = m_children.find(block);
    return found != m_children.end() ? &found->second : nullptr;
  }
  // For a pool no update will reach again (retired): keeps only what its
  // dead proxies need until it is freed.
  void ForgetChildren() { std::unordered_map<const void*, std::vector<std::string>>().swap(m_children); }

  void SetInitialized() { m_initialized = true; }
  bool IsInitialized() const { return m_initialized; }
  void SetRoot(CASProxyBase* root) { m_root = root; }
  CASProxyBase* GetRoot() const { return m_root; }

private:
  ~CASProxyPool();

  std::vector<CASProxyBase*> m_proxies;
  std::int32_t m_refCount = 1;
  std::vector<std::byte*> m_blocks;
  std::unordered_map<const void*, std::vector<std::string>> m_children;
  CASProxyBase* m_root = nullptr;
  bool m_initialized = false;
};

} // namespace Korva::AppEngineAngelScript
