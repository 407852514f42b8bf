#pragma once

#include "Korva/AppEngine/SkinParser/CSkinParserToXmlString.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <fstream>
#include <string>
#include <vector>

namespace Korva::AppEngine::Testing {
// What a pass gives the element commands, as the re-emitting parser prints
// it, with the messages of the pass.
struct SExpansion
{
  bool result = false;
  std::string text;
  std::vector<std::string> messages; // "E:", "W:" or "I:" and the text
};

inline std::vector<std::string> MessagesOf(const CoreUtilities::CMemMessageLog& log)
{
  std::vector<std::string> messages;
  static const char* const kTypes[] = {"E:", "W:", "I:"};
  for (int index = 0; index < log.GetMessageCount(); ++index)
  {
    const int type = log.GetMessageType(index);
    messages.push_back(std::string(type >= 0 && type <= 2 ? kTypes[type] : "?:") + log.GetMessageText(index));
  }
  return messages;
}

// Parses text (or the file at path) with unknown tags unreported; folder,
// when given, is the base folder of a text.
inline SExpansion Expand(const std::string& text, const std::string& folder = "")
{
  CoreUtilities::CMemMessageLog log;
  CSkinParserToXmlString parser(&log);
  parser.SetReportUnknownElements(false);
  parser.SetBaseFolder(folder.c_str());
  SExpansion expansion;
  expansion.result = parser.ParseBuffer(text.c_str());
  expansion.text = parser.GetText();
  expansion.messages = MessagesOf(log);
  return expansion;
}

inline SExpansion ExpandFile(const std::string& path, CSkinParserToXmlString* parserToUse = nullptr)
{
  CoreUtilities::CMemMessageLog log;
  CSkinParserToXmlString own(&log);
  CSkinParserToXmlString& parser = parserToUse != nullptr ? *parserToUse : own;
  parser.SetReportUnknownElements(false);
  SExpansion expansion;
  expansion.result = parser.ParseFile(path.c_str());
  expansion.text = parser.GetText();
  expansion.messages = MessagesOf(log);
  return expansion;
}

inline void WriteFile(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}
} // namespace Korva::AppEngine::Testing
