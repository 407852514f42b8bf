#include "Korva/AppEngine/ModelActions/HttpUrl.h"

#include <regex>

namespace Korva::AppEngine::ModelActions {
namespace {
// Groups: 1 scheme, 2 user information, 3 IPv6 literal, 4 other host,
// 5 port, 6 path (from its '/'), 7 query with its '?'; a fragment is
// matched and dropped. Anything else after the authority is no URL: read
// as a path, "http://a@b@c/" would name another host when written back.
const std::regex& UrlPattern()
{
  static const std::regex pattern(
      R"((https?)://(?:([^@/?#]*)@)?(?:\[([0-9A-Fa-f:.]+)\]|([^:/?#@\[\]]+))(?::(\d{1,5}))?(/[^?#]*)?(\?[^#]*)?(?:#.*)?)",
      std::regex::ECMAScript | std::regex::optimize);
  return pattern;
}

// Longer texts are no URL a skin means; the bound keeps the matcher's work
// small.
constexpr size_t kMaxUrlLength = 8192;
} // namespace

std::string SHttpUrl::Origin() const
{
  std::string origin = scheme + "://" + (ipv6Literal ? "[" + host + "]" : host);
  origin += ":" + std::to_string(port);
  return origin;
}

bool SHttpUrl::SameOrigin(const SHttpUrl& other) const
{
  return scheme == other.scheme && host == other.host && port == other.port;
}

bool ParseHttpUrl(const std::string& text, SHttpUrl& url)
{
  if (text.size() > kMaxUrlLength || text.find_first_of(" \t\r\n", 0) != std::string::npos)
    return false;
  std::smatch parts;
  if (!std::regex_match(text, parts, UrlPattern()))
    return false;
  SHttpUrl result;
  result.scheme = parts[1].str();
  result.userInfo = parts[2].str();
  result.ipv6Literal = parts[3].matched;
  result.host = result.ipv6Literal ? parts[3].str() : parts[4].str();
  if (result.host.empty())
    return false;
  result.port = result.scheme == "https" ? 443 : 80;
  if (parts[5].matched)
  {
    result.port = std::stoi(parts[5].str());
    if (result.port < 1 || result.port > 65535)
      return false;
  }
  result.pathAndQuery = parts[6].str();
  if (result.pathAndQuery.empty())
    result.pathAndQuery = "/";
  result.pathAndQuery += parts[7].str();
  url = std::move(result);
  return true;
}

bool ResolveRedirect(const SHttpUrl& base, const std::string& location, SHttpUrl& target, std::string& text)
{
  if (location.find("://") != std::string::npos)
    text = location;
  else if (location.starts_with("//"))
    text = base.scheme + ":" + location;
  else if (location.starts_with("/"))
    text = base.Origin() + location;
  else
  {
    const std::string path = base.pathAndQuery.substr(0, base.pathAndQuery.find('?'));
    text = base.Origin() + path.substr(0, path.rfind('/') + 1) + location;
  }
  return ParseHttpUrl(text, target);
}
} // namespace Korva::AppEngine::ModelActions
