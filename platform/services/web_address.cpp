/*
 * Decides whether an address may go to the browser and makes refused ones printable for the log.
 * WebAddressProblem first checks every character, then the scheme, then cuts out the part between
 * "//" and the path and gives it to HostProblem for the host and port. The first problem found is
 * returned as a phrase, and an empty string means the address passed. Later steps rely on the
 * earlier ones, so the character scan must stay first.
 */
#include "platform/services/web_address.h"

#include <cstdio>

namespace hd {

namespace {

constexpr std::size_t kMaxLength = 2048;

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters an address may hold unescaped: unreserved, reserved and '%'.
bool IsUrlChar(char c) {
  if (IsAlpha(c) || IsDigit(c)) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%':
      return true;
    default:
      return false;
  }
}

// Changes ASCII letters only and, unlike std::tolower, does not depend on the locale.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Takes the host with its optional port, as in "example.com:8080", and returns a reason or an
// empty string. The empty check comes first because front() needs at least one character.
std::string HostProblem(std::string_view authority) {
  if (authority.empty()) return "it has no host";
  // user@host hides the real host from a quick look; a store address never needs it.
  if (authority.find('@') != std::string_view::npos) return "it carries a user name";
  std::string_view host = authority;
  std::string_view port;
  if (host.front() == '[') {
    const std::size_t close = host.find(']');
    // A close of 1 means "[]", brackets with nothing between them.
    if (close == std::string_view::npos || close == 1) return "its host is not a valid address";
    for (char c : host.substr(1, close - 1)) {
      if (!IsHex(c) && c != ':' && c != '.') return "its host is not a valid address";
    }
    // For "[::1]:8080" this is ":8080", which leaves "8080" as the port; anything but a colon
    // after the bracket is refused.
    const std::string_view after = host.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return "its host is not a valid address";
      port = after.substr(1);
      if (port.empty()) return "its port is empty";
    }
  } else {
    // Splits at the first colon, so "a.com:80:90" gives the port "80:90", which then fails the
    // digit check.
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
      if (port.empty()) return "its port is empty";
    }
    if (host.empty()) return "it has no host";
    for (char c : host) {
      if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.') {
        return "its host has a character a host name cannot have";
      }
    }
    // A leading '-' could be read as a command-line option, and a leading '.' leaves an empty
    // first label.
    if (host.front() == '.' || host.front() == '-') return "its host is not a valid name";
  }
  if (!port.empty()) {
    // At most five digits reach the loop, so value stays at or below 99999 and cannot overflow
    // before the range check.
    if (port.size() > 5) return "its port is out of range";
    unsigned value = 0;
    for (char c : port) {
      if (!IsDigit(c)) return "its port is not a number";
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return "its port is out of range";
  }
  return {};
}

}  // namespace

std::string WebAddressProblem(std::string_view url) {
  if (url.empty()) return "the address is empty";
  if (url.size() > kMaxLength) return "the address is longer than 2048 characters";
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    const auto byte = static_cast<unsigned char>(c);
    // Control, space and non-ASCII bytes are turned away before the message that quotes c, so that
    // message only ever holds a printable character.
    if (byte < 0x20 || byte == 0x7f) return "it contains a control character";
    if (c == ' ') return "it contains a space";
    if (byte >= 0x80) return "it contains a character outside ASCII";
    if (!IsUrlChar(c)) return std::string("it contains '") + c + "', which an address cannot hold";
    // The length test comes first so that url[i + 1] and url[i + 2] exist: "%4" at the end is
    // refused, "%41" passes.
    if (c == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) {
      return "it contains a '%' that is not followed by two hex digits";
    }
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "it has no scheme";
  const std::string_view scheme = url.substr(0, colon);
  // The first character must be a letter; digits, '+', '-' and '.' may follow. In "a/b:c" the
  // slash before the colon shows there is no scheme.
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = scheme[i];
    const bool ok = IsAlpha(c) || (i > 0 && (IsDigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return "it has no scheme";
  }
  if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https")) {
    return "its scheme \"" + std::string(scheme) + "\" is not http or https";
  }
  const std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return "it has no \"//\" and host after the scheme";
  const std::string_view after = rest.substr(2);
  const std::size_t end = after.find_first_of("/?#");
  return HostProblem(after.substr(0, end));
}

std::string PrintableAddress(std::string_view url) {
  std::string out;
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Quotes and backslashes are escaped too, so the text cannot end the quoted part of a log line
    // early or imitate an escape. A tab becomes \x09.
    if (byte < 0x20 || byte >= 0x7f || c == '\\' || c == '"') {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02x", byte);
      out += text;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace hd
