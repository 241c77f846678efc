// Verbal description of a simulation.
#include "command_file/verbal_description.h"

#include "command_file/cmf_state.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/terminal_input.h"
#include "core/qdrcon.h"
#include "core/qd_text.h"
#include "core/m_str.h"

namespace {

using fixed_field::rtrim;

// Stores `text` as line `n` (1-based) of desc, cut or padded to the line's width.
void put_line(std::vector<std::string>& desc, int32_t n, std::string_view text) {
  // The width comes from the line already in desc, so a rewritten line keeps its length; an empty
  // one, such as vbdsce adds when it grows desc, takes verbal_line_length. n must lie in 1 ..
  // desc.size().
  std::string& line = desc[static_cast<std::size_t>(n - 1)];
  const std::size_t w = line.empty() ? static_cast<std::size_t>(verbal_line_length) : line.size();
  line.assign(text.substr(0, w));
  line.resize(w, ' ');
}

// Allocates the description's lines once per run.
void allocate_desc(std::string_view rname, int32_t mmdesc, std::string& errmes) {
  // The flag is the guard: ylvdcf and vbdsc both come through here, so a run that has stored one
  // description stops when either asks for a second.
  if (verbal_description.allocated) {
    errmes = "E-Allocation of DESC failed";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation, 5014);
  }
  verbal_description.desc.assign(static_cast<std::size_t>(mmdesc),
                                 std::string(static_cast<std::size_t>(verbal_line_length), ' '));
  verbal_description.allocated = true;
  verbal_description.mmdesc = mmdesc;
}

}  // namespace

// The list starts with one line, so empty text gives one empty line, and a separator at the end
// gives an empty last one: "ab|c|" split at '|' gives "ab", "c" and "". Characters past the width
// are passed over until the next separator, not wrapped.
std::vector<std::string> verbal_text_lines(std::string_view text, char sep) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == sep)
      lines.emplace_back();
    else if (lines.back().size() < static_cast<std::size_t>(verbal_line_length))
      lines.back() += c;
  }
  return lines;
}

void ylvdcf(std::string_view method, int32_t nmstsl, std::span<const int32_t> mstsl,
            int32_t nsint, bool autacc, std::string& errmes) {
  static constexpr std::string_view rname = "YLVDCF";
  qd_callinfo::trace_scope trace(rname);
  std::string npch;
  int32_t lnpch = 0;
  qdbnfc("npch", npch, lnpch, errmes);
  // With no new-paragraph character set, '\x01' serves as the separator, so text without that
  // character stays one line and is cut at the width.
  const char sep = npch.empty() ? '\x01' : npch[0];

  int32_t num = 0;
  cmgnck("verbal", num, errmes);
  if (num == 0) {
    qd_output::qd_to_out_1('t', 0, "\\\\n Verbal description missing.");
    errmes = "E-no verbal description";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  // The stored form is "verbal description =" followed by the text and the final ";";
  // lines of the text may follow the "=" with no blank between.
  const std::string stmt = qdcm::state.statement(num);
  std::size_t p = stmt.find("description");
  // 11 is the length of "description". When the word is not found, p goes to the end of the
  // statement, and the test for "=" below stops the run.
  p = p == std::string::npos ? stmt.size() : p + 11;
  while (p < stmt.size() && stmt[p] == ' ') ++p;
  if (p >= stmt.size() || stmt[p] != '=') {
    errmes = "E-expected =";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  if (stmt.empty() || stmt.back() != ';') {
    errmes = "E-expected ;";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // "=" and the final ";" are both known to be there, so p is at most size - 2 and the length
  // cannot go below 0. For "verbal description = A;" p is 19 and the size 23, which gives the 2
  // characters " A": the blank after "=" stays in the text.
  const std::string text = stmt.substr(p + 1, stmt.size() - p - 2);

  const std::vector<std::string> lines = verbal_text_lines(text, sep);
  const auto numdes = static_cast<int32_t>(lines.size());
  // One spare line goes to the solution method and one to the homogeneity simulation if there is
  // one, which leaves one or two for the Command-file name.
  const int32_t mmdesc = numdes + 3;  // three spare lines for the standard lines
  allocate_desc(rname, mmdesc, errmes);
  for (int32_t n = 1; n <= numdes; ++n)
    put_line(verbal_description.desc, n, lines[static_cast<std::size_t>(n - 1)]);
  verbal_description.numdes = numdes;
  auto& desc = verbal_description.desc;

  int32_t again = 0;
  cmgnck("verbal", again, errmes);
  if (again != 0) {
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n Found at least two lots of verbal description.\\\\n  This is not allowed.");
    errmes = "E-Repeated verbal description";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }

  vbdsce(mmdesc, verbal_description.numdes, desc, method, nmstsl, mstsl, nsint, autacc, errmes);

  qd_output::qd_to_out_1('t', 0, "\\\\n VERBAL DESCRIPTION IS AS FOLLOWS:\\\\n");
  // numdes was passed to vbdsce by reference and now counts the standard lines too, so they are
  // printed with the user's text.
  qdtoac('t', 0, mmdesc, desc, 1, verbal_description.numdes, errmes);
}

void vbdsc(std::string_view method, int32_t nmstsl, std::span<const int32_t> mstsl,
           int32_t nsint, bool autacc, std::string& errmes) {
  static constexpr std::string_view rname = "VBDSC ";
  qd_callinfo::trace_scope trace(rname);
  qd_output::qd_to_out_1('t', 0, "\\\\n VERBAL DESCRIPTION");
  bool fullp = true;
  qdfprt(fullp, errmes);
  if (!fullp) {
    qd_output::qd_to_out_1('t', 0, " (Type '**end' to end it.) ");
  } else {
    qd_output::qd_to_out_1('t', 0,
                           " Type in the description, one line at a time, and\\\\n     press RETURN after each line.");
    qd_output::qd_to_out('t', 0, "  Each line can have at most ", m_str::str_from_int(verbal_line_length),
                         " characters.");
    qd_output::qd_to_out_1('t', 0, " After the last line is typed, press RETURN and then type");
    qd_output::qd_to_out_1('t', 0, "**end               (followed by RETURN)");
    qd_output::qd_to_out_1('t', 0, " at the beginning of the next line.");
  }
  qd_output::qd_to_out_1('t', 0, " ");

  std::vector<std::string> lines;
  for (;;) {
    std::string line(static_cast<std::size_t>(verbal_line_length), ' ');
    qdincs(line, errmes);
    bool isend = false;
    iccheq(rtrim(line), "**end", isend, errmes);
    // The length test means that the end line must be "**end" and nothing else apart from trailing
    // blanks: "**end of part 1" or " **end" is kept as text.
    if (isend && rtrim(line).size() == 5) break;
    lines.push_back(line);
  }
  const int32_t numdes = static_cast<int32_t>(lines.size());
  // The single spare line is used up by the solution-method line, so on this path vbdsce adds
  // neither the homogeneity line nor the Command-file lines.
  const int32_t mmdesc = numdes + 1;
  allocate_desc(rname, mmdesc, errmes);
  int32_t copied = 0;
  for (const std::string& line : lines) put_line(verbal_description.desc, ++copied, line);
  if (copied != numdes) {
    errmes = "E-NUMDES error";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  verbal_description.numdes = numdes;
  vbdsce(mmdesc, verbal_description.numdes, verbal_description.desc, method, nmstsl, mstsl, nsint,
         autacc, errmes);
}

void vbdsce(int32_t mmdesc, int32_t& ndesc, std::vector<std::string>& desc,
            std::string_view method, int32_t nmstsl, std::span<const int32_t> mstsl,
            int32_t nsint, bool autacc, std::string& errmes) {
  qd_callinfo::trace_scope trace("VBDSCE");
  if (desc.size() < static_cast<std::size_t>(mmdesc)) desc.resize(static_cast<std::size_t>(mmdesc));

  if (ndesc < mmdesc) {
    // Solution-method line, built in a 100-character buffer.
    std::string_view meth = rtrim(method);
    if (meth.empty()) meth = method.substr(0, 1);
    std::string buf = "[Solution method is " + std::string(meth) + ".";
    bool johansen = false;
    iccheq(meth, "johansen", johansen, errmes);
    if (johansen && meth.size() == 8) {
      buf += "]";
    } else {
      buf += " Steps = ";
      for (int32_t i = 0; i < nmstsl && i < static_cast<int32_t>(mstsl.size()); ++i) {
        if (i > 0) buf += ",";
        buf += std::to_string(mstsl[static_cast<std::size_t>(i)]);
      }
      // Automatic accuracy takes precedence over nsint. With steps 2,4,6 the line ends in "Steps =
      // 2,4,6.]" for one subinterval and in "Steps = 2,4,6. 3 subintervals.]" for three.
      if (autacc)
        buf += ". Automatic accuracy.]";
      else if (nsint == 1)
        buf += ".]";
      else
        buf += ". " + std::to_string(nsint) + " subintervals.]";
    }
    if (buf.size() > 100) buf.resize(100);
    ++ndesc;
    put_line(desc, ndesc, buf);

    // Homogeneity-simulation line.
    const char homo = mzbas1::mzbas1_vars.autohomosimtodo;
    // A blank means that there is no homogeneity simulation to record; 'r' gives the real one and
    // any other letter the nominal one.
    if (homo != ' ' && ndesc < mmdesc) {
      ++ndesc;
      put_line(desc, ndesc,
               homo == 'r' ? "[Automated real homogeneity simulation.]"
                           : "[Automated nominal homogeneity simulation.]");
    }
  }

  // Command-file lines: "[CMF file: " and the name, continued over as many lines as it
  // needs, closed by "]"; left out when they do not all fit.
  bool iscmdf = false;
  qdcmdf(iscmdf, errmes);
  if (!iscmdf) return;
  std::string_view name = rtrim(qdbas1_cmdline.cmdfil);
  if (name.empty()) name = std::string_view(qdbas1_cmdline.cmdfil).substr(0, 1);
  const int32_t len = name.empty() ? 1 : static_cast<int32_t>(name.size());
  const int32_t w = desc.empty() || desc[0].empty() ? verbal_line_length
                                                    : static_cast<int32_t>(desc[0].size());
  // 11 is the length of "[CMF file: ", and the rounding leaves room for "]". At width 79 a name of
  // 67 characters gives 78 / 79 + 1 = 1 line, which the bracket fills exactly; one of 68 gives 79
  // / 79 + 1 = 2.
  const int32_t n = (len + 11) / w + 1;
  if (ndesc + n > mmdesc) return;
  std::string text = "[CMF file: " + std::string(name);
  for (int32_t k = 0; k < n; ++k) {
    const std::size_t from = static_cast<std::size_t>(k) * static_cast<std::size_t>(w);
    std::string chunk = from < text.size() ? text.substr(from, static_cast<std::size_t>(w)) : "";
    if (k == n - 1) {
      std::string_view t = rtrim(chunk);
      // The last chunk is empty when the text ends exactly at a line's end, as with the
      // 68-character name; the bracket then stands on its own line after a blank.
      chunk = t.empty() ? " ]" : std::string(t) + "]";
    }
    put_line(desc, ndesc + k + 1, chunk);
  }
  ndesc += n;
}
