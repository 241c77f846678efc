// The echo line of an array read or written: the size text, the type word and the header name,
// checked to fit the line width.
#include "header_array/echo_lines.h"

#include <algorithm>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/fixed_field.h"

namespace {

constexpr int32_t max_sizes = 15;
constexpr std::size_t max_line = 200;

}  // namespace

std::string size_text(int32_t nsize, std::span<const int64_t> size) {
  std::array<int64_t, max_sizes> s;
  s.fill(1);
  const int32_t n = std::clamp<int32_t>(nsize, 0, std::min<int32_t>(max_sizes, static_cast<int32_t>(size.size())));
  for (int32_t k = 0; k < n; ++k) s[static_cast<std::size_t>(k)] = size[static_cast<std::size_t>(k)];
  int32_t last = 0;
  for (int32_t k = max_sizes; k >= 1; --k) {
    if (s[static_cast<std::size_t>(k - 1)] != 1) {
      last = k;
      break;
    }
  }
  if (last == 0) return "1";
  std::string t;
  for (int32_t k = 0; k < last; ++k) {
    if (k > 0) t += 'x';
    t += std::to_string(s[static_cast<std::size_t>(k)]);
  }
  return t;
}

void rprwhsv3(std::string_view act, std::string_view type, int32_t nsize, std::span<const int64_t> size,
              int32_t stringlength, bool rphead, std::string_view header, int32_t linwid, std::string& errmes) {
  qd_callinfo::trace_scope ts("RPRWHSV3");
  std::string eha(5, ' ');
  qdeha(eha, errmes);
  if (fixed_field::rtrim(eha) == "off") return;
  if (act.size() != 1 || type.size() != 1) {
    termination::stop(termination::routine{"RPRWHSV3"}, "E-length error", termination::error_class::program);
    return;
  }

  std::string line;
  bool ok = true;
  switch (act[0]) {
    case 'r': line = "(Read "; break;
    case 'w': line = "(Written "; break;
    default: ok = false;
  }
  switch (type[0]) {
    case 'r': line += "real array, size "; break;
    case 's': line += "real (single) array, size "; break;
    case 'd': line += "real (double) array, size "; break;
    case 'i': line += "integer array, size "; break;
    case 'c': line += "array of strings, each of length " + std::to_string(stringlength) + ", size "; break;
    default: ok = false;
  }
  if (!ok) {
    termination::stop(termination::routine{"RPRWHSV3"}, "E-ACT or TYPE incorrect", termination::error_class::program);
    return;
  }
  // The line is cut into words that stay whole: the words of the lead text, the sizes
  // (cut after each "x") and the header part. Lines longer than the width are wrapped
  // between words, so a long name or size text never stops a run after its data moved.
  std::vector<std::string> words;
  auto add_words = [&](std::string_view text, char after) {
    std::size_t from = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == after) {
        words.emplace_back(text.substr(from, k + 1 - from));
        from = k + 1;
      }
    }
    if (from < text.size()) words.emplace_back(text.substr(from));
  };
  add_words(line, ' ');
  add_words(size_text(nsize, size), 'x');
  if (rphead) {
    const std::size_t h = std::max<std::size_t>(1, fixed_field::rtrim(header).size());
    std::string name(header.substr(0, std::min(h, header.size())));
    name.resize(h, ' ');
    words.back() += ", ";
    words.emplace_back("header ");
    words.emplace_back("\"" + name + "\"");
  }
  words.back() += ".)";
  // Without a header name the caller's width is not binding; the line then wraps at the
  // longest line the output takes.
  const std::size_t width = rphead ? static_cast<std::size_t>(std::max<int32_t>(linwid, 2)) : max_line;
  std::string out;
  for (const std::string& w : words) {
    if (out.find_first_not_of(' ') != std::string::npos && out.size() + w.size() >= width) {
      qd_output::qd_to_out_1('t', 0, std::string(fixed_field::rtrim(out)));
      out = " ";  // continuation lines sit one place in
    }
    out += w;
  }
  qd_output::qd_to_out_1('t', 0, std::string(fixed_field::rtrim(out)));
}

void rprwhs(std::string_view act, std::string_view type, int32_t nsize, std::span<const int32_t> size, bool rphead,
            std::string_view header, int32_t linwid, std::string& errmes) {
  qd_callinfo::trace_scope ts("RPRWHS");
  if (type != "r" && type != "i") {
    errmes = "E-Unexpected TYPE: " + std::string(type);
    termination::stop(termination::routine{"RPRWHS"}, errmes, termination::error_class::program);
    return;
  }
  std::vector<int64_t> wide(max_sizes, 1);
  const int32_t n = std::clamp<int32_t>(nsize, 0, std::min<int32_t>(max_sizes, static_cast<int32_t>(size.size())));
  for (int32_t k = 0; k < n; ++k) wide[static_cast<std::size_t>(k)] = size[static_cast<std::size_t>(k)];
  rprwhsv3(act, type, nsize, wide, 1, rphead, header, linwid, errmes);
}
