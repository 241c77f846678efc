#include "files/system_services.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/termination.h"
#include "files/text_fields.h"

namespace fs = std::filesystem;

namespace qdjobs {

void qdfileexists(std::string_view thisfile, bool& knowresult, bool& fileexists, std::string&) {
  knowresult = true;
  std::string_view name = files_text::trim_right(thisfile);
  if (name.empty()) name = " ";
  std::error_code ec;
  const auto st = fs::status(fs::path(std::string(name)), ec);
  fileexists = !ec && fs::exists(st) && !fs::is_directory(st);
}

void qdsleep(int32_t waitmilliseconds) {
  const float seconds = static_cast<float>(waitmilliseconds) / 1000.0f;
  long n = std::lround(seconds);
  if (n <= 0) n = 1;
  std::this_thread::sleep_for(std::chrono::seconds(n));
}

void ic_filename(std::string_view) {}

}  // namespace qdjobs

void qdwopsys(std::string& opsystem, std::string&) {
#ifdef _WIN32
  files_text::put_field(opsystem, "windows");
#else
  files_text::put_field(opsystem, "unix   ");
#endif
}

void qdgetenv(std::string_view envtoget, std::string& env, int32_t& lenv, std::string&) {
  std::string name(files_text::trim_right(envtoget));
  if (name.empty()) name = " ";
  const char* value = std::getenv(name.c_str());
  const std::string_view v = value ? files_text::trim_right(value) : std::string_view();
  if (v.empty()) {
    files_text::put_field(env, "");
    if (!env.empty()) env.assign(env.size(), ' ');
    lenv = -1;
    return;
  }
  // A fixed field keeps room for the quotes the value was held in: at most size - 2.
  std::string_view kept = v;
  if (!env.empty() && env.size() >= 2 && kept.size() > env.size() - 2) kept = kept.substr(0, env.size() - 2);
  files_text::put_field(env, kept);
  lenv = static_cast<int32_t>(kept.size());
}

void getqddir(std::string& env, int32_t& lenv, std::string& errmes) {
  qd_callinfo::trace_scope trace("GETQDDIR");
  if (!env.empty() && env.size() < 512) {
    errmes = "E-ENV too short";
    termination::error_stop("GETQDDIR", errmes, termination::prog_err_id);
    return;
  }
  auto& v = qdbas1_variables;
  if (v.envvalueqddirknown) {
    files_text::put_field(env, files_text::trim_right(v.envvalueqddirasstring));
    const auto n = static_cast<int32_t>(files_text::trim_right(v.envvalueqddirasstring).size());
    lenv = n < 1 ? 1 : n;
    return;
  }
  std::string value;
  qdgetenv("QDDIR", value, lenv, errmes);
  if (lenv <= 0) {
    std::string os;
    qdwopsys(os, errmes);
    if (os == "windows") {
      value = "C:\\QD";
      lenv = 5;
    } else {
      value.clear();
    }
  }
  files_text::put_field(env, value);
  v.envvalueqddirasstring = value;
  v.envvalueqddirasstring.resize(512, ' ');
  v.envvalueqddirknown = true;
}
