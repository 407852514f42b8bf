/*
 * Resolves the script type ids once per stream and builds the shared context lazily. A request at
 * any nesting level goes to the root, which copies its metadata dictionary into named attributes
 * and keeps them.
 */
#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryStreamBase.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <string>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

CASDictionaryStreamBase::CASDictionaryStreamBase(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                 const CASDictionaryStreamBase* root)
    : m_engine(engine), m_dictionary(dictionary), m_root(root != nullptr ? root : this),
      m_stringTypeId(engine != nullptr ? engine->GetTypeIdByDecl("string") : 0),
      m_dictionaryTypeId(engine != nullptr ? engine->GetTypeIdByDecl("dictionary@") : 0)
{}

CASDictionaryStreamBase::~CASDictionaryStreamBase() = default;

const void* CASDictionaryStreamBase::GetStreamContext() const
{
  // The conversion to the interface must happen before the pointer becomes void*, because a void*
  // carries no type by which the address could be adjusted later.
  const Containers::IConstNamedAttributes* context = m_root->MakeContext();
  return context;
}

const Containers::CNamedAttributes* CASDictionaryStreamBase::MakeContext() const
{
  // Later requests get this first copy, so changes to the metadata after it was made do not show.
  // A null result is not remembered, and the next request looks again.
  if (m_context != nullptr)
    return m_context.get();
  if (m_dictionary == nullptr || m_dictionaryTypeId <= 0)
    return nullptr;
  CScriptDictionary* metadata = nullptr;
  if (!m_dictionary->Get(kMetadataKey, &metadata, m_dictionaryTypeId) || metadata == nullptr)
    return nullptr;
  CScriptArray* keys = metadata->GetKeys();
  if (keys == nullptr)
  {
    metadata->Release();
    return nullptr;
  }
  auto context = std::make_unique<Containers::CNamedAttributes>();
  for (asUINT index = 0; index < keys->GetSize(); ++index)
  {
    const auto& key = *static_cast<const std::string*>(keys->At(index));
    std::string value;
    // Empty keys and values that are not strings are skipped: of "a" = "x" and "n" = 5, only "a"
    // is taken over.
    if (!key.empty() && metadata->Get(key, &value, m_stringTypeId))
      context->SetValue(key.c_str(), value.c_str());
  }
  keys->Release();
  metadata->Release();
  m_context = std::move(context);
  return m_context.get();
}

} // namespace Korva::AngelScriptEngine
