// Page control of display tables and the page-line templates.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "displays/display_pages.h"
#include "files/terminal_input.h"

namespace display_pages {

namespace {

using termination::error_class;

constexpr int max_levels = 4;

// One nesting level of a template line being built: the text, the characters written
// and the last position that may be written.
struct level {
  std::string text;
  int32_t pos = 0;
  int32_t end = 0;
};

// As much of s as fits before the level's end, at its position.
void copy(level& l, std::string_view s) {
  const size_t n = std::min(s.size(), static_cast<size_t>(std::max(l.end - l.pos, 0)));
  std::copy_n(s.data(), n, l.text.begin() + l.pos);
  l.pos += static_cast<int32_t>(n);
}

// The parameter number after a "%": all decimal digits, 1 to numpar; else 0.
size_t parameter_number(std::string_view s, size_t numpar) {
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const size_t n = std::stoul(std::string(s));
  return n >= 1 && n <= numpar ? n : 0;
}

struct template_line {
  std::span<const std::string> pars;
  int32_t linlen = 0;
  std::string_view rname;
  std::string& errmes;
  line_sink* sink = nullptr;

  // Scans seg at level lv; false when the line is finished at once (a level full).
  bool scan(std::array<level, max_levels>& lv, int k, std::string_view seg) {
    level& l = lv[static_cast<size_t>(k)];
    size_t i = 0;
    while (i < seg.size()) {
      if (l.pos >= l.end) return false;
      const std::string_view rest = seg.substr(i);
      const size_t marker = rest.find('%');
      if (marker == std::string_view::npos) {  // plain text to the end (most heading lines)
        copy(l, rest);
        return true;
      }
      size_t f = std::string_view::npos;
      char type = 0;
      for (const std::string_view open : {"%L(", "%C(", "%R("}) {
        f = rest.find(open, marker);
        if (f != std::string_view::npos) {
          type = open[1];
          break;
        }
      }
      if (type != 0) {
        const size_t content = f + 3;
        if (k == max_levels - 1) {  // no fifth level: the opening is text
          copy(l, rest.substr(0, content));
          i += content;
          continue;
        }
        if (rest.size() - content < 3) {
          copy(l, rest);
          return true;
        }
        const char shut[] = {'%', type, ')'};
        const size_t close = rest.find(std::string_view(shut, 3), content);
        if (close == std::string_view::npos) {
          copy(l, rest.substr(0, content));
          i += content;
          continue;
        }
        copy(l, rest.substr(0, f));
        i += close + 3;
        if (close == content) continue;  // an empty segment is dropped
        level& in = lv[static_cast<size_t>(k + 1)];
        in = level{std::string(static_cast<size_t>(linlen), ' '), 0, linlen};
        if (!scan(lv, k + 1, rest.substr(content, close - content))) return false;
        place(l, in, type);
        continue;
      }
      const size_t p = marker;
      if (p + 1 == rest.size()) {
        copy(l, rest);
        return true;
      }
      const size_t blank = rest.find(' ', p + 1);
      const size_t stop = blank == std::string_view::npos ? rest.size() : blank;
      const size_t n = parameter_number(rest.substr(p + 1, stop - p - 1), pars.size());
      if (n == 0) {
        copy(l, rest.substr(0, p + 1));
        i += p + 1;
        continue;
      }
      copy(l, rest.substr(0, p));
      copy(l, pars[n - 1]);
      i += stop;
    }
    return true;
  }

  // The text of a finished nested level placed into the level above.
  void place(level& up, const level& in, char type) {
    const std::string_view s = std::string_view(in.text).substr(0, static_cast<size_t>(in.pos));
    const auto len = static_cast<int32_t>(s.size());
    switch (type) {
      case 'L':
        copy(up, s);
        break;
      case 'C': {
        const int32_t start = std::max((linlen - len) / 2, 0);
        for (int32_t j = 0; j < len && start + j < static_cast<int32_t>(up.text.size()); ++j)
          up.text[static_cast<size_t>(start + j)] = s[static_cast<size_t>(j)];
        break;
      }
      case 'R': {
        const int32_t first = std::max(up.end - len + 1, up.pos + 1);  // 1-based
        for (int32_t j = 0; j < len && first + j <= up.end; ++j)
          up.text[static_cast<size_t>(first + j - 1)] = s[static_cast<size_t>(j)];
        up.end = first - 1;
        break;
      }
      default:
        if (sink != nullptr && sink->build() != table_build::run) throw left_to_run{};
        if (sink != nullptr) sink->flush();
        stops::stop(stops::routine{rname}, errmes, "E - Invalid format at nested level", error_class::program);
    }
  }
};

std::string digits(int64_t v) { return std::to_string(v); }

// One line of the page as the output routine would write it in mode `mode`: into the
// table's sink when it has one.
void put(const page_state& p, char mode, std::string_view text) {
  if (p.sink != nullptr && p.luout != 0 && mode != 't') {
    p.sink->line(text);
    return;
  }
  if (p.build != table_build::run) throw left_to_run{};
  qd_output::qd_to_out_1(mode, p.luout, std::string(text));
}

void blank_line(const page_state& p, char mode) { put(p, mode, " "); }

// What the sink gathered is written before the page control stops; a table built apart
// is left to the run's thread, which stops there.
void flush_before_stop(const page_state& p) {
  if (p.build != table_build::run) throw left_to_run{};
  if (p.sink != nullptr) p.sink->flush();
}

// The template lines parlin(stlin .. numlin) with the parameters pars, each handed to emit
// (traced unless they are built apart from the run).
template <typename Emit>
void template_lines(std::span<const std::string> parlin, int32_t stlin, int32_t numlin, std::span<const std::string> pars,
                    int32_t linlen, std::string& errmes, line_sink* sink, Emit&& emit) {
  constexpr std::string_view rname = "WRPARL";
  std::optional<qd_callinfo::trace_scope> trace;
  if (sink == nullptr || sink->build() == table_build::run) trace.emplace(rname);
  if (linlen < 1) return;
  for (int32_t j = std::max(stlin, 1); j <= numlin && j <= static_cast<int32_t>(parlin.size()); ++j) {
    const std::string_view plain = parlin[static_cast<size_t>(j - 1)];
    if (plain.find('%') == std::string_view::npos) {  // no parameter, no segment: the line as it stands
      const std::string_view out = fixed_field::rtrim(plain.substr(0, std::min(plain.size(), static_cast<size_t>(linlen - 1))));
      emit(out.empty() ? std::string_view(" ") : out);
      continue;
    }
    std::array<level, max_levels> lv;
    lv[0] = level{std::string(static_cast<size_t>(linlen), ' '), 0, linlen};
    template_line t{pars, linlen, rname, errmes, sink};
    t.scan(lv, 0, parlin[static_cast<size_t>(j - 1)]);
    const std::string_view out = fixed_field::rtrim(std::string_view(lv[0].text).substr(0, static_cast<size_t>(linlen - 1)));
    emit(out.empty() ? std::string_view(" ") : out);
  }
}

// The page's template lines, as wrparl writes them.
void page_lines(const page_state& p, std::span<const std::string> parlin, int32_t stlin, int32_t numlin,
                std::span<const std::string> pars, std::string& errmes) {
  if (p.build == table_build::count) return;
  template_lines(parlin, stlin, numlin, pars, p.pgewid, errmes, p.sink, [&](std::string_view line) { put(p, 'u', line); });
}

// The two column-heading lines of a template, with the column numbers first .. last
// in its slots when numbered, written as one text with a line break between them. The
// lines are built again only when they differ from the display's last ones.
void heading_lines(const column_heading* template_, const page_state& p, bool numbered) {
  if (p.build == table_build::count) return;
  static const column_heading none;
  const column_heading& h = template_ != nullptr ? *template_ : none;
  heading_cache local;
  heading_cache& c = p.headings != nullptr ? *p.headings : local;
  if (!(c.lsp == p.lsp && c.rsp == p.rsp && c.firstc == p.firstc && c.lastc == p.lastc && c.coloff == p.coloff &&
        c.numbered == numbered && c.from == h)) {
    std::string line1 = h.prefix;
    for (int32_t s = 0; s < h.slots; ++s) {
      const int32_t col = p.firstc + s;
      line1.append(static_cast<size_t>(p.lsp), ' ');
      line1 += numbered && col <= p.lastc ? fixed_field::int_field(p.coloff + col, 4) : std::string(4, ' ');
      line1.append(static_cast<size_t>(p.rsp), ' ');
    }
    line1 += h.suffix;
    c = heading_cache{h, p.lsp, p.rsp, p.firstc, p.lastc, p.coloff, numbered, std::string(fixed_field::rtrim(line1)),
                      std::string(fixed_field::rtrim(h.line2))};
  }
  const std::string_view l1 = c.line1, l2 = c.line2;
  // Two plain lines are the two lines that text gives; anything else takes the output
  // routine's own reading of the line break.
  if (p.sink != nullptr && p.luout != 0 && !l2.empty() && line_sink::plain(l1) && line_sink::plain(l2) &&
      !(l1.starts_with('!') || l1.starts_with(" !"))) {
    p.sink->line(l1);
    p.sink->line(l2);
    return;
  }
  flush_before_stop(p);
  qd_output::qd_to_out_1('u', p.luout, std::string(l1) + "\\\\n" + std::string(l2));
}

// Whether a row at p.row (newpge 0) begins a new page: the first row when the block
// heading and the fewest lines do not fit, a later row when the rest of the table does not
// fit and too few lines would be left for the next page.
bool new_page_needed(const page_state& p) {
  const page_texts& t = *p.texts;
  const int32_t skipped = p.lfpfm ? 0 : p.nemhst;
  if (p.row == p.s1) {
    const bool has_chhead = !fixed_field::is_blank(p.chhead);
    return !((t.nmhead - skipped) + p.curlin + (has_chhead ? 1 : 0) + 1 < p.pgelen - p.minlin);
  }
  const int32_t room = p.pgelen - p.curlin, rest = p.e1 - p.row;
  if (room > rest || p.curlin < p.pgelen - p.minlin) return false;
  return rest - room < p.minlin || p.curlin >= p.pgelen;
}

}  // namespace

bool chknpg_writes(const page_state& p) {
  return p.newpge == 1 || p.newpge == 2 || p.row == p.s1 || (p.newpge == 0 && new_page_needed(p));
}

void wrparl(int32_t luout, std::span<const std::string> parlin, int32_t stlin, int32_t numlin,
            std::span<const std::string> pars, int32_t linlen, std::string& errmes) {
  template_lines(parlin, stlin, numlin, pars, linlen, errmes, nullptr,
                 [&](std::string_view line) { qd_output::qd_to_out_1('u', luout, std::string(line)); });
}

bool line_sink::plain(std::string_view text) {
  return text.find('\\') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

void line_sink::line(std::string_view text) {
  if (build_ == table_build::count) return;
  const std::string_view s = fixed_field::rtrim(text);
  if (unit_ == 0 || !plain(s)) {
    if (build_ != table_build::run) throw left_to_run{};
    flush();
    qd_output::qd_to_out_1('u', unit_, std::string(s));
    return;
  }
  plain_line(s);
}

void line_sink::plain_line(std::string_view text) {
  if (unit_ == 0 || build_ == table_build::count) {
    line(text);
    return;
  }
  out_.append(text);
  out_.push_back('\n');
  if (out_.size() - start_ < gathered_bytes) return;
  // A table too large for one piece of text is written in pieces as it is built.
  if (build_ == table_build::apart) throw left_to_run{};
  flush();
}

void line_sink::flush() {
  if (out_.empty() || build_ != table_build::run) return;
  out_.pop_back();
  qd_output::write_file_lines(unit_, out_);
  out_.clear();
  start_ = 0;
}

void qdpaus(char& ans, std::string& errmes) {
  std::string line(1, ' ');
  qdincs(line, errmes);
  ans = line.empty() ? ' ' : line[0];
}

void chknpg(page_state& p, std::string& errmes) {
  constexpr std::string_view rname = "CHKNPG";
  std::optional<qd_callinfo::trace_scope> trace;
  if (p.build == table_build::run) trace.emplace(rname);
  else if (p.luout == 0) throw left_to_run{};
  page_texts& t = *p.texts;
  const int32_t skipped = p.lfpfm ? 0 : p.nemhst;
  p.intres = 'c';
  // The template parameters (none when the lines are only counted).
  const bool counted = p.build == table_build::count;
  std::array<std::string, 5> pars;
  if (!counted)
    pars = {digits(p.pgenum), digits(p.row + p.rowoff), "", digits(p.coloff + p.firstc), digits(p.coloff + p.lastc)};
  const bool has_chhead = !fixed_field::is_blank(p.chhead);

  bool page_action = false;
  if (p.newpge == 1 || p.newpge == 2) {
    page_action = true;
  } else if (p.newpge == 0 && new_page_needed(p)) {
    p.newpge = 1;
    page_action = true;
  }

  if (page_action) {
    // Closing the open page.
    if (p.chkpft == 1 && t.npfoot > 0) {
      if (p.luout != 0) {
        for (int32_t k = 0; k < p.pgelen - p.curlin + 1; ++k) blank_line(p, 'f');
        blank_line(p, 'f');
      } else {
        blank_line(p, 't');
      }
      page_lines(p, t.pfoot, 1, t.npfoot, pars, errmes);
    }
    if (p.newpge == 2) {
      p.curlin = p.pgelen;
      return;
    }
    // Opening a new page.
    ++p.pgenum;
    if (!counted) pars[0] = digits(p.pgenum);
    if (p.luout != 0) {
      put(p, 'f', std::string_view(&p.ffch, 1));
    } else if (p.intflg) {
      char ans = ' ';
      qdpaus(ans, errmes);
      if (ans == 'F' || ans == 'f') {
        p.intres = 'f';
        return;
      }
      if (ans == 'N' || ans == 'n') {
        p.intres = 'n';
        p.intflg = false;
        t.npfoot = 0;
      }
    } else {
      blank_line(p, 't');
    }
    p.chkpft = 1;
    if (t.nphead > 0) page_lines(p, t.phead, 1, t.nphead, pars, errmes);
    p.curlin = t.nphead;
  } else if (p.row != p.s1) {
    return;
  }

  // The block heading.
  if (skipped < t.nmhead) {
    blank_line(p, 'u');
    page_lines(p, t.mhead, skipped + 1, t.nmhead, pars, errmes);
    p.curlin += t.nmhead - skipped + 1;
    p.lfpfm = false;
  }
  blank_line(p, 'u');
  p.curlin += 1;
  if (p.conten == 3 || p.lastcl != 0) {
    if (p.lastcl == 1 && p.ncleft > 0) {
      if (p.conten == 1 || p.conten == 5) {
        heading_lines(p.fclt, p, true);
      } else if (p.conten == 2 || p.conten == 4) {
        heading_lines(p.fcln2, p, true);
      } else {
        flush_before_stop(p);
        stops::stop(stops::routine{rname}, errmes, "E-Invalid format mix with last column", error_class::program);
      }
    } else if (p.sloop == 1) {
      heading_lines(p.fclt, p, false);
    } else {
      flush_before_stop(p);
      stops::stop(stops::routine{rname}, errmes, "E-Invalid format mix", error_class::program);
    }
  } else if (p.sloop == 0) {
    heading_lines(p.fclnt, p, true);
  } else if (p.sloop == 1) {
    heading_lines(p.fclt, p, false);
  } else {
    flush_before_stop(p);
    stops::stop(stops::routine{rname}, errmes, "E-Invalid format mix", error_class::program);
  }
  p.curlin += 2;
  if (has_chhead) {
    put(p, 'u', fixed_field::rtrim(p.chhead));
    p.curlin += 1;
  }
}

}  // namespace display_pages
