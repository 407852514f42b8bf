// URLs as skins give them to the URL loading action, and the Location of a
// redirection resolved against one. A URL that parses has a host without
// separators, a port in range and a path from the root; written back as its
// origin and path it parses to the same parts.

#include "FuzzCheck.h"

#include <Korva/AppEngine/ModelActions/HttpUrl.h>

#include <cstdint>
#include <string>

namespace {
using Korva::AppEngine::ModelActions::SHttpUrl;

void CheckParsed(const SHttpUrl& url)
{
  KORVA_FUZZ_CHECK(url.scheme == "http" || url.scheme == "https");
  KORVA_FUZZ_CHECK(!url.host.empty());
  KORVA_FUZZ_CHECK(url.host.find_first_of("/?#@[] ") == std::string::npos);
  KORVA_FUZZ_CHECK(url.port >= 1 && url.port <= 65535);
  KORVA_FUZZ_CHECK(!url.pathAndQuery.empty() && url.pathAndQuery.find('#') == std::string::npos);
  SHttpUrl again;
  KORVA_FUZZ_CHECK(Korva::AppEngine::ModelActions::ParseHttpUrl(url.Origin() + url.pathAndQuery, again));
  KORVA_FUZZ_CHECK(again.SameOrigin(url) && again.pathAndQuery == url.pathAndQuery &&
                   again.ipv6Literal == url.ipv6Literal);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A first line for the URL, the rest for a Location resolved against it.
  const size_t newline = input.find('\n');
  const std::string text = input.substr(0, newline);
  SHttpUrl url;
  if (!Korva::AppEngine::ModelActions::ParseHttpUrl(text, url))
    return 0;
  CheckParsed(url);
  if (newline == std::string::npos)
    return 0;
  SHttpUrl target;
  std::string targetText;
  if (Korva::AppEngine::ModelActions::ResolveRedirect(url, input.substr(newline + 1), target, targetText))
    CheckParsed(target);
  return 0;
}
