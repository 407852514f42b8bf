/*
 * Writes a document to a temporary file, runs xmllint on it and returns what it printed, so that a
 * test can expect an empty string.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Korva::Serialization::Testing {

// Runs xmllint --noout over the document text; empty when it is well-formed,
// otherwise what xmllint reported.
inline std::string XmlLintProblems(const std::string& document)
{
    char path[] = "/tmp/korva-xmllint-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "cannot create a temporary file";
    FILE* file = fdopen(fd, "wb");
    fwrite(document.data(), 1, document.size(), file);
    // Closing flushes the buffered bytes, which xmllint must find when it opens the path.
    fclose(file);
    const std::string command = std::string("xmllint --noout ") + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[512];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, read);
    const int status = pclose(pipe);
    std::remove(path);
    // An empty result means well-formed, so a silent failure needs a text of its own.
    if (status != 0 && output.empty())
        output = "xmllint failed";
    return output;
}

} // namespace Korva::Serialization::Testing
