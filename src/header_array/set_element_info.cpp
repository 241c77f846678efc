// The labelling record: initialisation, copies, dumps, size tests against the 32-bit range and the
// coefficient-with-arguments text.
#include "header_array/set_element_info.h"

#include <algorithm>

#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/termination.h"
#include "files/constants.h"
#include "core/fixed_field.h"

namespace qdbas1_procedures {

namespace {

// Manages the labelling record of a coefficient: resets, copies and dumps it, compares sizes with
// the largest 32-bit integer and composes the text of the coefficient with its arguments. The
// element names lie back to back in the optional buffer stel, and totalsizestel holds its size in
// characters; reset and copy both recompute that size as their last step, so that it agrees with
// the buffer. The size tests rely on the stored totals rather than on the buffer. The argument
// text needs coeffdimknown and setinfoknown set beforehand, otherwise it stays blank.
int64_t allocated_size(const tphasetandeltinfo& info) {
  return info.stel ? static_cast<int64_t>(info.stel->size()) : 0;
}

// The largest 32-bit integer as the implementation constants give it.
bool max_int(std::string_view rname, int64_t& value, std::string& errmes) {
  // The limit arrives as text and is converted here; a reply that is not an integer stops the run
  // under the caller's name.
  std::string text;
  int32_t len = 0;
  qdbnfc("max int", text, len, errmes);
  bool isint = false;
  int32_t v = 0;
  qdctip(fixed_field::rtrim(text), isint, v, errmes);
  if (!isint) {
    termination::stop(termination::routine{rname}, "E-Expect integer from max int call", termination::error_class::program);
  }
  value = v;
  return true;
}

}  // namespace

// stel itself is kept: a record holding 24 characters of names ends with totalsizestel 24, while
// numstringsinstel and lenstringsinstel are -1.
void inithasetandeltinfo(tphasetandeltinfo& info, std::string& /*errmes*/) {
  info.coeffdimknown = false;
  info.setinfoknown = false;
  info.coeffdim = -1;
  info.numsetargwitheltshere = -1;
  info.numargwhichareelements = -1;
  info.numstringsinstel = -1;
  info.lenstringsinstel = -1;
  info.csname.assign(40, ' ');
  info.setnames.fill(std::string(40, ' '));
  info.argeltnames.fill(std::string(40, ' '));
  info.coeffplusargsasstring.assign(128, ' ');
  info.argstatus.fill(' ');
  info.argelad.fill(0);
  info.argelno.fill(0);
  info.totalsizestel = allocated_size(info);
}

void copyhasetandeltinfo(const tphasetandeltinfo& oldinfo, bool copystel, tphasetandeltinfo& newinfo,
                         std::string& /*errmes*/) {
  // A copy onto itself must end here, because the reset of newinfo below would wipe the source as
  // well.
  if (&oldinfo == &newinfo) return;
  // Set aside before the reset, so that a copy without copystel leaves the destination its own
  // buffer. numstringsinstel and lenstringsinstel come from the source in either case.
  std::optional<std::vector<char>> own = std::move(newinfo.stel);
  newinfo = tphasetandeltinfo{};
  newinfo.coeffdimknown = oldinfo.coeffdimknown;
  newinfo.coeffdim = oldinfo.coeffdim;
  newinfo.csname = oldinfo.csname;
  newinfo.setinfoknown = oldinfo.setinfoknown;
  newinfo.setnames = oldinfo.setnames;
  newinfo.argstatus = oldinfo.argstatus;
  newinfo.argelad = oldinfo.argelad;
  newinfo.numsetargwitheltshere = oldinfo.numsetargwitheltshere;
  newinfo.argelno = oldinfo.argelno;
  newinfo.numargwhichareelements = oldinfo.numargwhichareelements;
  newinfo.argeltnames = oldinfo.argeltnames;
  newinfo.numstringsinstel = oldinfo.numstringsinstel;
  newinfo.lenstringsinstel = oldinfo.lenstringsinstel;
  newinfo.coeffplusargsasstring = oldinfo.coeffplusargsasstring;
  newinfo.stel = std::move(own);
  if (copystel) {
    newinfo.stel.reset();
    if (oldinfo.stel) {
      // totalsizestel is a plain field and may disagree with the buffer, hence the clamp: 30
      // recorded over 24 allocated copies 24 characters, and a negative value copies none.
      const std::size_t n = static_cast<std::size_t>(std::clamp<int64_t>(
          oldinfo.totalsizestel, 0, static_cast<int64_t>(oldinfo.stel->size())));
      newinfo.stel = std::vector<char>(oldinfo.stel->begin(), oldinfo.stel->begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  newinfo.totalsizestel = allocated_size(newinfo);
}

void dumphaseteltinfostel(int64_t numstrings, int32_t lenstrings, const std::vector<char>* stel,
                          std::string& /*errmes*/) {
  if (numstrings < 1) return;
  const std::size_t len = lenstrings > 0 ? static_cast<std::size_t>(lenstrings) : 0;
  for (int64_t j = 1; j <= numstrings; ++j) {
    std::string name;
    // Name j starts at (j-1)*len: with length 12, name 3 takes offsets 24 to 35, so the buffer
    // must hold at least 36 characters. A length of 0 or less shows each name empty.
    const std::size_t at = static_cast<std::size_t>(j - 1) * len;
    // Names beyond the allocated list are shown empty rather than read past its end.
    if (stel != nullptr && at + len <= stel->size()) name.assign(stel->data() + at, len);
    qd_output::qd_to_out('t', 0, "STEL(", std::to_string(j), ")=\"", fixed_field::rtrim_copy(name), "\"");
  }
}

void dumphaseteltinfo(std::string_view startmessage, const tphasetandeltinfo& info, std::string& errmes) {
  qd_output::qd_to_out('t', 0, "\\\\n ", fixed_field::rtrim_copy(startmessage), ":");
  qd_output::qd_to_out('t', 0, "ThisHASetAndEltInfo%CoeffDimKnown", info.coeffdimknown ? "True" : "False");
  // With an unknown dimension all 15 slots are shown; a known one is capped at 15, and one below 1
  // shows no arguments.
  const int32_t n = std::min(info.coeffdimknown ? info.coeffdim : max_setel_args, max_setel_args);
  for (int32_t i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const std::string si = std::to_string(i);
    qd_output::qd_to_out('t', 0, "SetNames(", si, ")=\"", fixed_field::rtrim_copy(info.setnames[k]), "\"");
    qd_output::qd_to_out('t', 0, "ArgStatus(", si, ")=\"", fixed_field::rtrim_copy(std::string(1, info.argstatus[k])), "\"");
    qd_output::qd_to_out('t', 0, "ArgElNo(", si, ")=", std::to_string(static_cast<int32_t>(info.argelno[k])));
    qd_output::qd_to_out('t', 0, "ArgELAD(", si, ")=", std::to_string(static_cast<int32_t>(info.argelad[k])),
                         " [I4]");
    // workoutcoeffplusargsasstring takes these names in the order of the element arguments, so
    // entry i need not belong to argument i.
    qd_output::qd_to_out('t', 0, "ArgEltNames(", si, ")=\"", fixed_field::rtrim_copy(info.argeltnames[k]), "\"");
  }
  dumphaseteltinfostel(info.numstringsinstel, info.lenstringsinstel, info.stel ? &*info.stel : nullptr, errmes);
  qd_output::qd_to_out('t', 0, "End of: ", std::string(startmessage), "\\\\n");
}

bool haeltsizebiggerthani4(const tphasetandeltinfo& info, std::string& errmes) {
  int64_t mx = 0;
  if (!max_int("HAEltSizeBiggerThanI4", mx, errmes)) return false;
  // Strictly greater: a size equal to the limit still fits and gives false.
  return info.totalsizestel > mx;
}

bool hasizebiggerthani4(const tphabasicinfo& info, std::string& errmes) {
  int64_t mx = 0;
  if (!max_int("HASizeBiggerThanI4", mx, errmes)) return false;
  // Keeps the index inside sizearrayi8 whatever numdims holds; with 0 or a negative number only
  // the total is tested.
  const int32_t n = std::clamp(info.numdims, 0, max_setel_args);
  for (int32_t i = 0; i < n; ++i) {
    if (info.sizearrayi8[static_cast<std::size_t>(i)] > mx) return true;
  }
  return info.totalarraysizei8 > mx;
}

void workoutcoeffplusargsasstring(const tphasetandeltinfo& info, std::string& out, std::string& /*errmes*/) {
  if (out.empty()) out.assign(128, ' ');
  const std::size_t L = out.size();
  std::fill(out.begin(), out.end(), ' ');
  if (!info.coeffdimknown || !info.setinfoknown) return;
  // Writes text at 1-based position `at`, cut at the field's end.
  auto put = [&](std::size_t at, std::string_view text) {
    if (at > L) return;
    // Copies only what fits: at position 127 of a 128-character field, two characters go in. The
    // field therefore never grows.
    out.replace(at - 1, std::min(text.size(), L - at + 1), text.substr(0, L - at + 1));
  };
  put(1, info.csname);
  // p is the number of positions used so far. For PRICE(COM,"r1":REG) it runs 5 after the name, 6
  // after the parenthesis, 9 after COM, 10 after the comma, 18 after the element and 19 at the
  // end. A blank name still counts as one position.
  std::size_t p = std::max<std::size_t>(fixed_field::rtrim(info.csname).size(), 1);
  if (info.coeffdim < 1) return;
  const int32_t n = std::min(info.coeffdim, max_setel_args);
  // Counts element arguments only: if argument 1 is a set and argument 2 an element, argument 2
  // takes argeltnames[0].
  int32_t nel = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (i == 1) {
      put(p + 1, "(");
      p += 1;
      if (p >= L) return;
    }
    std::string arg;
    const char st = info.argstatus[k];
    if (st == 'k' || st == 'u') {
      arg = info.setnames[k];
    } else if (st == 'e') {
      const std::string_view el = nel < max_setel_args ? std::string_view(info.argeltnames[static_cast<std::size_t>(nel)]) : std::string_view();
      ++nel;
      std::string name(fixed_field::rtrim(el));
      if (name.empty()) name = " ";
      arg = "\"" + name + "\":" + info.setnames[k];
      if (arg.size() > 128) arg.resize(128);
    } else {
      // The blank status left by inithasetandeltinfo also ends here, so argstatus must be filled
      // for each argument before the two known flags are set.
      termination::stop(termination::routine{"WorkOutCoeffPlusArgsAsString"}, std::string("E-Unexpected ArgStatus: ") + st, termination::error_class::program);
    }
    const std::string_view a = fixed_field::rtrim(arg);
    put(p + 1, a);
    p += std::max<std::size_t>(a.size(), 1);
    // A full field ends the text without a closing parenthesis: in 10 characters the example above
    // stops as PRICE(COM, with the comma in the last position.
    if (p >= L) return;
    put(p + 1, i == n ? ")" : ",");
    p += 1;
    if (p >= L) return;
  }
}

}  // namespace qdbas1_procedures
