// The terminal output of the driver's reports as the tests compare it: lines after their
// carriage-control blank, blocks of consecutive lines in order, and the manual's
// references counted or set aside.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../support/stops.h"

namespace report_output {

using lines = std::vector<std::string>;

// The lines as the terminal shows them, each after its carriage-control blank.
inline lines on_terminal(const lines& text) {
  lines shown;
  for (const auto& l : text) shown.push_back(" " + l);
  return shown;
}

// Expects each block of lines (as on_terminal shows them), in order, as consecutive lines
// of the output; other output (the manual's references) may stand between blocks.
inline void expect_blocks(const kopa_test::outcome& r, const std::vector<lines>& blocks) {
  size_t from = 0;
  for (const auto& block : blocks) {
    bool found = false;
    for (size_t at = from; !found && at + block.size() <= r.lines.size(); ++at) {
      found = true;
      for (size_t k = 0; found && k < block.size(); ++k) found = r.lines[at + k] == " " + block[k];
      if (found) from = at + block.size();
    }
    EXPECT_TRUE(found) << "block starting \"" << (block.empty() ? "" : block.front()) << "\" not found in order in:\n"
                       << r.out;
  }
}

// The output without the manual's references (from "[See Section" up to the line with the
// topic identifier) and their notices about the local manual (up to the download address).
inline lines without_citations(const lines& out) {
  lines kept;
  bool in_citation = false, in_notice = false;
  for (const auto& l : out) {
    if (l.find("[See Section") != std::string::npos) in_citation = true;
    if (l.find("The reference given above") != std::string::npos) in_notice = true;
    const bool skip = in_citation || in_notice;
    if (in_citation && l.find("[TopicID:") != std::string::npos) in_citation = false;
    if (in_notice && l.find("://") != std::string::npos) in_notice = false;
    if (!skip) kept.push_back(l);
  }
  return kept;
}

// How often a manual topic ("[TopicID:qdd3.15.1]") is cited in the output.
inline int citations(const std::string& out, std::string_view topic) {
  int n = 0;
  for (size_t at = out.find(topic); at != std::string::npos; at = out.find(topic, at + 1)) ++n;
  return n;
}

}  // namespace report_output
