#include "Korva/AppEngine/AngelScript/CASProxyPool.h"

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptRunControl.h"

#include <cstring>

namespace Korva::AppEngineAngelScript {

void RaiseScriptException(const char* text)
{
  if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext())
    context->SetException(text);
}

void RaiseDeadObjectAccess() { RaiseScriptException(kDeadObjectAccess); }

void RaiseModelOnScriptThread() { RaiseScriptException(kModelOnScriptThread); }

CASProxyBase::CASProxyBase(CASProxyPool& pool) : m_pool(&pool) { pool.Append(*this); }

CASProxyBase** CASProxyBase::GetChildSlot(std::size_t proxySize, std::size_t index)
{
  auto* first = reinterpret_cast<CASProxyBase**>(reinterpret_cast<std::byte*>(this) + proxySize);
  return first + index;
}

CASProxyPool::CASProxyPool(std::size_t reservedBlocks)
{
  m_blocks.reserve(reservedBlocks);
  m_proxies.reserve(reservedBlocks);
}

CASProxyPool::~CASProxyPool()
{
  DisconnectAll();
  for (CASProxyBase* proxy : m_proxies)
    proxy->Destroy();
  for (CASProxyBase* proxy : m_proxies)
    proxy->~CASProxyBase();
  m_proxies.clear();
  for (std::byte* block : m_blocks)
    delete[] block;
}

void* CASProxyPool::NewBlock(std::size_t size)
{
  auto* block = new std::byte[size == 0 ? 1 : size];
  std::memset(block, 0, size == 0 ? 1 : size);
  m_blocks.push_back(block);
  return block;
}

void CASProxyPool::DisconnectAll()
{
  for (CASProxyBase* proxy : m_proxies)
    proxy->Disconnect();
}

} // namespace Korva::AppEngineAngelScript
