// Help pages of the run-options and display options screens.
#include "command_file/option_help.h"

#include <array>
#include <span>

#include "command_file/basic_options.h"
#include "command_file/basic_options_menu.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "files/terminal_input.h"
#include "manref/qdmanref.h"

namespace {

constexpr std::size_t page_width = 79;
constexpr int32_t page_lines = 24;
const std::string margin(10, ' ');

using fixed_field::rtrim;

// A line of a help page: the text cut or blank-padded to the page width.
std::string page_line(std::string_view text) { return fixed_field::fit(text, page_width); }

void not_an_option(std::string_view code) {
  qd_output::qd_to_out('t', 0, " Either '", std::string(rtrim(code)),
                       "' is not an option or help is not available yet.");
}

}  // namespace

std::vector<std::string> build_help_page(const option_help_page& page, std::string& errmes) {
  std::array<std::string, 3> heading;
  for (std::string& h : heading) h.assign(page_width, ' ');
  qdbhm(page.label, page.title, static_cast<int32_t>(page_width), heading, errmes);
  std::vector<std::string> lines(heading.begin(), heading.end());
  for (std::string_view t : page.text) lines.push_back(page_line(t.empty() ? "" : margin + std::string(t)));
  if (!page.refs.empty()) {
    lines.push_back(page_line(""));
    for (const auto& [topic, oldtext] : page.refs) {
      std::string m1(page_width, ' '), m2(page_width, ' ');
      int32_t l1 = 0, l2 = 0;
      qdmanref::manrefr2l(topic, oldtext, 67, 11, m1, l1, 12, m2, l2, errmes);
      lines.push_back(page_line(m1));
      lines.push_back(page_line(m2));
    }
  }
  lines.push_back(page_line(""));
  if (lines.size() > static_cast<std::size_t>(page_lines)) lines.resize(static_cast<std::size_t>(page_lines));
  return lines;
}

void write_help_page(const option_help_page& page, std::string& errmes) {
  std::vector<std::string> lines = build_help_page(page, errmes);
  const int32_t n = static_cast<int32_t>(lines.size());
  lines.resize(static_cast<std::size_t>(page_lines), std::string(page_width, ' '));
  qdtoac('t', 0, page_lines, lines, 1, n, errmes);
}

// Every page in turn, each followed by the more-or-stop question; false once the user stops.
static bool write_all_help_pages(std::span<const option_help_page> pages, std::string& errmes) {
  for (const option_help_page& page : pages) {
    write_help_page(page, errmes);
    bool done = false;
    qdbbm(done, errmes);
    if (done) return false;
  }
  return true;
}

void mzhop(std::string_view /*caller*/, std::string& lineop, int32_t lop, std::string& option,
           std::string& errmes) {
  static constexpr std::string_view rname = "MZHOP";
  qd_callinfo::trace_scope trace(rname);
  bool isbop = false, all = false;
  qdibop(lineop, lop, option, isbop, all, errmes);
  const auto& pages = run_option_help_pages();
  if (all) {
    if (write_all_help_pages(pages, errmes)) qdbhop(option, true, errmes);
    return;
  }
  if (isbop) {
    qdbhop(option, false, errmes);
    return;
  }
  std::string code(rtrim(option));
  for (char& c : code) c = fixed_field::ascii_lower(c);
  // Each page answers its own code; the N** page answers six, IZ1 and KZ2 share one.
  static const std::array<std::pair<std::string_view, std::string_view>, 21> code_page{{
      {"eaa", "EAA"}, {"cpu", "CPU"}, {"cmf", "CMF"}, {"nsm", "N**"}, {"neq", "N**"},
      {"nds", "N**"}, {"nwr", "N**"}, {"nud", "N**"}, {"nas", "N**"}, {"nir", "NIR"},
      {"nrp", "NRP"}, {"iz1", "IZ1 and KZ2"}, {"kz2", "IZ1 and KZ2"}, {"rqf", "RQF"},
      {"svx", "SVX"}, {"nwe", "NWE"}, {"ssi", "SSI"}, {"dto", "DTO"}, {"m28", "M28"},
      {"sui", "SUI"}, {"nwt", "NWT"},
  }};
  if (code == "nsc" || code == "nse") {
    qd_output::qd_to_out_1('t', 0, "\\\\n %% The options NSC and NSE are no longer available.");
    qdmanref::manreftt("qdd3.14.4", " [See section 14.4 of QDD-3.]", errmes);
    errmes = "E-Options NSC/NSE no longer available";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  for (const auto& [c, label] : code_page) {
    if (c != code) continue;
    for (const option_help_page& page : pages)
      if (page.label == label) write_help_page(page, errmes);
    return;
  }
  not_an_option(option);
}

void mzhxo1(std::string& lineop, int32_t lop, std::string& option, std::string& errmes) {
  static constexpr std::string_view rname = "MZHXO1";
  qd_callinfo::trace_scope trace(rname);
  bool isbop = false, all = false;
  qdibop(lineop, lop, option, isbop, all, errmes);
  const auto& pages = display_option_help_pages();
  if (all) {
    write_all_help_pages(pages, errmes);
    return;
  }
  std::string code(rtrim(option));
  for (char& c : code) c = fixed_field::ascii_upper(c);
  for (const option_help_page& page : pages) {
    if (page.label == code) {
      write_help_page(page, errmes);
      return;
    }
  }
  not_an_option(option);
}
