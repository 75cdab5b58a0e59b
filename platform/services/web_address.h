#pragma once
// Which addresses may be handed to the system browser: absolute http or https addresses with
// a host, in plain printable ASCII, nothing that could be read as an option or a file.
#include <string>
#include <string_view>

namespace hd {

// Returns "" when url may be opened, else the reason it may not.
std::string WebAddressProblem(std::string_view url);
inline bool IsWebAddress(std::string_view url) {
  return WebAddressProblem(url).empty();
}

// url with control and non-ASCII bytes as \xNN, for log lines.
std::string PrintableAddress(std::string_view url);

}  // namespace hd
