// Temporary stand-ins for the file layer's name routines until they are merged.
#include <filesystem>
#include <string>

#include "command_file/cmf_pending_services.h"

namespace {
std::string trim(std::string_view s) {
  const size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}
void put(std::string& f, const std::string& t) {
  if (f.empty()) {
    f = t;
    return;
  }
  const size_t n = f.size();
  f = t.substr(0, n);
  f.resize(n, ' ');
}
}  // namespace

void qdcfe(std::string_view origfn, std::string_view newsuf, std::string& newfn, std::string&) {
  const size_t dot = origfn.rfind('.');
  put(newfn, (dot == std::string_view::npos ? trim(origfn) : std::string(origfn.substr(0, dot))) + trim(newsuf));
}

void qdtmn2(std::string_view suffix, std::string_view nothis, std::string& fname, std::string&) {
  for (int k = 1; k <= 99; ++k) {
    std::string stem = "qdxxx";
    const std::string d = std::to_string(k);
    stem.replace(5 - d.size(), d.size(), d);
    const std::string name = stem + trim(suffix);
    if (name == trim(nothis)) continue;
    if (!std::filesystem::exists(name)) {
      put(fname, name);
      return;
    }
  }
  put(fname, "qdxxx" + trim(suffix));
}

void qdsuf(std::string_view code, std::string& suffix, int32_t& lsuf, std::string&) {
  lsuf = 4;
  put(suffix, "." + trim(code));
}
