#pragma once

#include <string>

namespace Korva::AppEngine::ModelActions {
// One http or https URL split for a request. A URL must name its scheme
// ("http://" or "https://", in lower case as written by the URL's author);
// one without is refused rather than guessed. Hosts are names, IPv4
// addresses or bracketed IPv6 literals (hex digits, ':' and '.'); user
// information before '@' is split off; the fragment is dropped.
struct SHttpUrl
{
  std::string scheme; // "http" or "https"
  std::string userInfo;
  std::string host;   // without brackets
  bool ipv6Literal = false;
  int port = 0;       // the scheme's default when the URL names none
  std::string pathAndQuery; // "/" when empty

  // "scheme://host[:port]", brackets put back around an IPv6 literal.
  std::string Origin() const;
  bool SameOrigin(const SHttpUrl& other) const;
};

// False when the text is no http or https URL with a host and a valid port.
bool ParseHttpUrl(const std::string& text, SHttpUrl& url);

// The target of a redirection from base: an absolute URL, a path from the
// root ("/x") or one relative to base's folder. False when it does not
// resolve to an http or https URL.
bool ResolveRedirect(const SHttpUrl& base, const std::string& location, SHttpUrl& target, std::string& text);
} // namespace Korva::AppEngine::ModelActions
