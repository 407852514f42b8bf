#pragma once

#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Serializers/ISerializable.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

// What the stream tests share: serializers made of functions, a text read
// that never throws, and running a command-line tool over a temporary file.
namespace Korva::Serialization::Testing {

// Runs functions as a serializer (to write nested levels) and, optionally, as
// a deserializer (without one, a read succeeds without reading anything).
class CFunctionSerializer : public virtual ISerializable
{
public:
  explicit CFunctionSerializer(std::function<bool(IWriteDataStream&)> write,
                               std::function<bool(const IReadDataStream&)> read = nullptr)
      : m_write(std::move(write)), m_read(std::move(read))
  {}
  bool SerializeTo(IWriteDataStream& stream) const override { return m_write(stream); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return m_read ? m_read(stream) : true; }

private:
  std::function<bool(IWriteDataStream&)> m_write;
  std::function<bool(const IReadDataStream&)> m_read;
};

class CFunctionDeSerializer : public virtual IDeSerialize
{
public:
  explicit CFunctionDeSerializer(std::function<bool(const IReadDataStream&)> read) : m_read(std::move(read)) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override { return m_read(stream); }

private:
  std::function<bool(const IReadDataStream&)> m_read;
};

// The string name, "<absent>" when it does not read, "<null>" for a null text.
inline std::string ReadText(const IReadDataStream& stream, const char* name)
{
  char* text = nullptr;
  if (!stream.ReadString(name, text))
    return "<absent>";
  std::unique_ptr<char[]> owner(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

// Writes contents to a temporary file and runs before + path + after through
// the shell; the result is what the command printed, status its exit status.
inline std::string RunOnTemporaryFile(const std::string& contents, const std::string& before, const std::string& after,
                                      int& status)
{
  char path[] = "/tmp/korva-tool-XXXXXX";
  const int fd = mkstemp(path);
  status = -1;
  if (fd < 0)
    return "cannot create a temporary file";
  FILE* file = fdopen(fd, "wb");
  fwrite(contents.data(), 1, contents.size(), file);
  fclose(file);
  const std::string command = before + path + after;
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r"))
  {
    char chunk[4096];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
      output.append(chunk, read);
    status = pclose(pipe);
  }
  std::remove(path);
  return output;
}

} // namespace Korva::Serialization::Testing
