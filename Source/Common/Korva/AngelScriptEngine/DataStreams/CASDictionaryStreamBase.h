#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/Containers/CNamedAttributes.h"

#include <memory>

namespace AngelScript {
class CScriptDictionary;
} // namespace AngelScript

namespace Korva::AngelScriptEngine {

// What the read and the write stream over a script "dictionary" share: the
// engine and the dictionary (both borrowed; the stream adds no reference to
// the dictionary), the type ids they store values with, the outermost
// stream of a nesting, and the stream's context.
//
// The context is the root's: the "string" values of the "dictionary" that
// the root's dictionary holds under kMetadataKey, as named attributes, made
// on the first request and kept with the root. Nothing in the streams
// writes that key.
//
// Streams live for one serialisation on the thread that runs the script
// (the active script context's); they take no lock.
class CASDictionaryStreamBase
{
public:
  static constexpr const char* kMetadataKey = "[@METADATA]";

protected:
  // root is the outermost stream, null for a stream that is its own root.
  CASDictionaryStreamBase(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                          const CASDictionaryStreamBase* root);
  ~CASDictionaryStreamBase();
  CASDictionaryStreamBase(const CASDictionaryStreamBase&) = delete;
  CASDictionaryStreamBase& operator=(const CASDictionaryStreamBase&) = delete;

  // The root's context as an IConstNamedAttributes pointer, null without
  // metadata.
  const void* GetStreamContext() const;

  AngelScript::asIScriptEngine* m_engine;
  AngelScript::CScriptDictionary* m_dictionary;
  const CASDictionaryStreamBase* m_root;
  int m_stringTypeId;
  int m_dictionaryTypeId;

private:
  const Containers::CNamedAttributes* MakeContext() const;

  // Made on the first request of the root; only the root's is used.
  mutable std::unique_ptr<Containers::CNamedAttributes> m_context;
};

} // namespace Korva::AngelScriptEngine
