// Matrix comment lines. With set information:
//   ! The matrix SALES(%1,%2,3)  with %1 in COM and %2 in REG. +++++++++++++
// (split after the argument list when longer than 72 characters); without:
//   ! The (%1, %2, 3) submatrix with %1=1-5, %2=1-4.  ++++++++++++++++++++++++++++
// Both end in "+" signs out to column 78.
#include <string>

#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"
#include "text_data/text_data.h"

namespace text_data {

namespace {

// Columns count from 1, so 78 is both the last column filled with "+" and the longest line built
// here.
constexpr std::size_t line_width = 78;

// The set-and-element label of the csdim positions ("(" ... ")").
std::string argument_text(int32_t csdim, char sep, const std::array<int32_t, 16>& stn,
                          const std::array<int32_t, 16>& meln, std::string& errmes) {
  // The 128 blanks are the room for the label, and l says how much of it was used. Element 0 of
  // stn and meln is skipped because argument positions count from 1.
  std::string sech(128, ' ');
  int32_t l = 0;
  set_labels::qdses3(csdim, std::string(1, sep), std::span<const int32_t>(stn).subspan(1, 15),
                     std::span<const int32_t>(meln).subspan(1, 15), sech, l, errmes);
  return sech.substr(0, static_cast<std::size_t>(std::max(l, 0)));
}

std::string set_name(int32_t s) {
  const std::string n = fixed_field::rtrim_copy(wnmzcom1::tables.stnam(s));
  // A blank name becomes one blank, so the text built around it never gets an empty name.
  return n.empty() ? std::string(" ") : n;
}

// The resize also cuts, so from must lie beyond the end of the text: a caller passing size + 2
// leaves one blank before the signs.
void pad_plus(std::string& line, std::size_t from) {  // "+" in columns from .. 78
  if (from > line_width) return;
  line.resize(from - 1, ' ');
  line.append(line_width - from + 1, '+');
}

}  // namespace

// Entries 0 and 1 of rqmap give the argument positions of the rows and columns. meln is changed
// for the caller too: those two entries end as 0 with usesei, as -1 after a write without it, and
// otherwise stay as they were.
void txsmhd(bool dowrite, int32_t actun, int32_t csdim, bool usesei, std::string_view csname, char sep,
            const std::array<int32_t, 16>& stn, std::array<int32_t, 16>& meln, const sizes15& rqmap,
            const sizes15& rqsz, std::string& csexp, int32_t& lcsexp, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXSMHD");
  const auto m1 = static_cast<std::size_t>(rqmap[0]), m2 = static_cast<std::size_t>(rqmap[1]);
  const std::string name = csname.empty() || fixed_field::rtrim(csname).empty() ? std::string(" ")
                                                                               : fixed_field::rtrim_copy(csname);
  if (dowrite) {
    meln[m1] = meln[m2] = -1;
    if (usesei) {
      const std::string sech = argument_text(csdim, sep, stn, meln, errmes);
      const std::string set1 = set_name(stn[m1]), set2 = set_name(stn[m2]);
      const std::string head = ("! The matrix " + name + sech).substr(0, line_width);
      const std::string with = " with %1 in " + set1 + " and %2 in " + set2 + ".";
      std::string line;
      // For SALES(%1,%2,3) with COM and REG, head has 27 characters and with has 30, so 27 + 1 +
      // 30 = 58 fits on one line and the signs fill columns 60 to 78.
      if (head.size() + 1 + with.size() <= 72) {
        line = head + " " + with;
      } else {
        qd_output::qd_to_out('u', actun, fixed_field::rtrim(head));
        line = "!  " + with;
      }
      if (line.size() < 77) pad_plus(line, line.size() + 2);
      qd_output::qd_to_out('u', actun, fixed_field::rtrim(line));
    } else {
      // With every size 1, a fixed position prints as its start alone, while the two set to -1
      // print as %1 and %2.
      std::array<int32_t, 15> ones;
      ones.fill(1);
      std::string chint(128, ' ');
      int32_t l = 0;
      qdcpsz2(csdim, std::span<const int32_t>(meln).subspan(1, 15), ones, chint, l, errmes);
      std::string line = "! The " + chint.substr(0, static_cast<std::size_t>(l)) + " submatrix with %1=1-" +
                         std::to_string(rqsz[0]) + ", %2=1-" + std::to_string(rqsz[1]) + ".";
      // At most 70 characters leaves two blanks and at least six signs, in columns 73 to 78.
      if (line.size() > 70)
        stops::stop_as_given(stops::routine{"TXSMHD"}, errmes, "E-Line too long", termination::error_class::program);
      pad_plus(line, line.size() + 3);
      qd_output::qd_to_out('u', actun, fixed_field::rtrim(line));
    }
  }
  if (usesei) {
    // The -1 marks must go before the label is built again, since csexp is not to carry the marks
    // of the comment line.
    meln[m1] = meln[m2] = 0;
    const std::string expr = name + argument_text(csdim, sep, stn, meln, errmes);
    fixed_field::assign(csexp, expr);
    lcsexp = static_cast<int32_t>(expr.size());
    if (expr.size() > csexp.size())
      stops::stop_as_given(stops::routine{"TXSMHD"}, errmes, "E-CSEXP too short", termination::error_class::program);
  }
}

}  // namespace text_data
