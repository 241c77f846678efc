// Full names from a folder and a relative name ("." and ".." resolved), short names, suffix
// handling and the existence test.
#include "files/file_names.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/system_services.h"

namespace {

constexpr std::size_t name_limit = 512;

// Stores a finished name, or stops when it is longer than allowed.
void deliver(std::string_view result, std::size_t limit, std::string& fullname, std::string& errmes) {
  if (result.size() > limit) {
    if (!fullname.empty()) fullname.assign(fullname.size(), ' ');
    qd_output::qd_to_out('t', 0, "Length ", std::to_string(result.size()),
                         " of output name is larger than the allowed maximum of ", std::to_string(limit), ".");
    errmes = "E-Output name too long";
    termination::stop(termination::routine{"QDFLPN"}, errmes, termination::error_class::user);
  }
  fixed_field::put_result(fullname, result);
}

}  // namespace

void qdflpn(std::string_view directoryname, std::string_view relativename, std::string& fullname,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("QDFLPN");
  std::string os(7, ' ');
  qdwopsys(os, errmes);
  const bool windows = os == "windows";
  if (!windows && os != "unix   ") {
    errmes = "E-Unexpected operating system: " + os;
    termination::stop(termination::routine{"QDFLPN"}, errmes, termination::error_class::program);
  }
  int32_t code = 0;
  qdbnf1("dirsep", code, errmes);
  const char sep = static_cast<char>(code);
  const std::size_t limit = std::max(name_limit, fullname.size());

  const std::string d(fixed_field::rtrim(directoryname));
  std::string r(fixed_field::rtrim(relativename));
  if (r.empty()) r.assign(1, ' ');

  // The root folder of a "unix" system is the separator alone; it keeps its separator.
  const bool root = !windows && d.size() == 1 && d[0] == sep;
  auto join = [&](const std::string& folder, std::string_view rest) {
    if (folder.empty()) return std::string(rest);
    if (!windows && folder.size() == 1 && folder[0] == sep) return folder + std::string(rest);
    return folder + sep + std::string(rest);
  };

  // 1. A trailing separator of the folder does not count.
  if (!root && !d.empty() && d.back() == sep) {
    qdflpn(std::string_view(d).substr(0, d.size() - 1), r, fullname, errmes);
    return;
  }
  // 2. Names that are absolute already.
  if (!windows && r[0] == sep) {
    deliver(r, limit, fullname, errmes);
    return;
  }
  if (windows && r.size() >= 2 && r[1] == ':') {
    deliver(r, limit, fullname, errmes);
    return;
  }
  if (windows && r[0] == sep) {
    deliver(d.substr(0, 2) + r, limit, fullname, errmes);
    return;
  }
  // 3. Leading "." and ".." steps.
  if (r[0] == '.') {
    if (r.size() >= 2 && r[1] == sep) {
      qdflpn(d, std::string_view(r).substr(2), fullname, errmes);
      return;
    }
    const bool up = r.size() >= 3 && r[1] == '.' && r[2] == sep;
    const std::size_t last = d.rfind(sep);
    if (up && last != std::string::npos) {
      // Going up from a folder just below the root ends in the root.
      const std::size_t keep = (!windows && last == 0) ? 1 : last;
      qdflpn(std::string_view(d).substr(0, keep), std::string_view(r).substr(3), fullname, errmes);
      return;
    }
    if (windows && (d.find('/') != std::string::npos || r.find('/') != std::string::npos)) {
      std::string d2 = d, r2 = r;
      std::replace(d2.begin(), d2.end(), '/', '\\');
      std::replace(r2.begin(), r2.end(), '/', '\\');
      qdflpn(d2, r2, fullname, errmes);
      return;
    }
    qd_output::qd_to_out('t', 0, "\\\\n Making full path name. Illegal combination:\\\\n DirectoryName=\"", d,
                         "\", \\\\n RelativeName=\"", r, "\"\\\\n");
    errmes = up ? std::string("E-Expect ") + sep + " in DirectoryName here"
                : std::string("E-Unexpected RelativeName starting with .");
    termination::stop(termination::routine{"QDFLPN"}, errmes, termination::error_class::program);
  }
  // 4. Descend one component at a time, so that inner "." and ".." steps resolve.
  const std::size_t n = r.find(sep);
  if (n == std::string::npos) {
    deliver(join(d, r), limit, fullname, errmes);
    return;
  }
  // With no folder the first component itself becomes the folder (not a root path).
  std::string newdir = join(d, std::string_view(r).substr(0, n));
  if (newdir.size() > limit) {
    deliver(newdir, limit, fullname, errmes);
    return;
  }
  qdflpn(newdir, std::string_view(r).substr(n + 1), fullname, errmes);
}

void qdflfn(std::string_view directoryname, std::string_view shortfilename, std::string& fullfilename,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("QDFLFN");
  qdflpn(directoryname, shortfilename, fullfilename, errmes);
}

namespace {

char separator(std::string& errmes) {
  int32_t code = 0;
  qdbnf1("dirsep", code, errmes);
  return static_cast<char>(code);
}

}  // namespace

void qdshfn(std::string_view thisfilename, std::string& shortfilename, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDSHFN");
  const std::size_t last = thisfilename.rfind(separator(errmes));
  fixed_field::put_result(shortfilename,
                        fixed_field::rtrim(last == std::string_view::npos ? thisfilename
                                                                              : thisfilename.substr(last + 1)));
}

void qdomsf(std::string& str1, std::string_view suffix, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDOMSF");
  if (fixed_field::rtrim(str1).size() > 1024) {
    errmes = "E-STR2 too short";
    termination::stop(termination::routine{"QDOMSF"}, errmes, termination::error_class::program);
  }
  qdomq(str1, errmes);
  const std::size_t l = fixed_field::rtrim(str1).size();
  if (l <= 1) return;
  const std::size_t k = std::max<std::size_t>(1, fixed_field::rtrim(suffix).size());
  if (k >= l || k > suffix.size()) return;
  if (fixed_field::lower(std::string_view(str1).substr(l - k, k)) != fixed_field::lower(suffix.substr(0, k))) return;
  const std::size_t field = str1.size();
  str1.resize(l - k);
  str1.resize(field, ' ');
}

void qdcfe(std::string_view origfn, std::string_view newsuf, std::string& newfn, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCFE");
  const std::string_view name = fixed_field::rtrim(origfn);
  // Only a dot of the last component starts an extension: a dot in a folder name does not.
  const std::size_t sep = name.rfind(separator(errmes));
  const std::size_t from = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = (dot != std::string_view::npos && dot >= from) ? dot : name.size();
  const std::size_t need = stem + fixed_field::rtrim(newsuf).size();
  if (!newfn.empty() && newfn.size() < need) {
    errmes = "E-NEWFN not long enough";
    termination::stop(termination::routine{"QDCFE"}, errmes, termination::error_class::program);
  }
  fixed_field::put_result(newfn, std::string(name.substr(0, stem)) + std::string(newsuf));
}

void qdflexst(std::string_view filename, bool& fileexists, std::string& errmes) {
  bool know = false;
  qdjobs::qdfileexists(filename, know, fileexists, errmes);
  if (know) return;
  qd_output::qd_to_out('t', 0, "\\\\n  Non-portable routine QDFileExists does not know how to test for file\\\\n",
                       " existence in this implementation.\\\\n");
  errmes = "E-QDFileExists not implemented";
  termination::stop(termination::routine{"QDFLEXST"}, errmes, termination::error_class::program);
}
