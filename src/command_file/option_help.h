// Help pages of the run-options screen (mzhop) and of the display options screen
// (mzhxo1): one fixed page per option or group of options, with the manual reference
// where the manual describes it; "??" pages through them all.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One help page: its heading label and title, the manual references (topic identifier
// and the old text), and the text lines after the ten-blank margin ("" is a blank line
// between paragraphs).
struct option_help_page {
  std::string_view label;
  std::string_view title;
  std::vector<std::pair<std::string_view, std::string_view>> refs;
  std::vector<std::string_view> text;
};

// The run-options pages in the order of "??" (EAA first, NWT last), and the option
// codes each page answers.
const std::vector<option_help_page>& run_option_help_pages();
// The display-options pages in the order of "??".
const std::vector<option_help_page>& display_option_help_pages();

// Builds the lines of a page (heading, text, references, closing blank line) as they
// are written, each 79 characters.
std::vector<std::string> build_help_page(const option_help_page& page, std::string& errmes);
// Builds and writes a page.
void write_help_page(const option_help_page& page, std::string& errmes);

// Answers a help request of the run-options screen. lineop is the input line after the
// leading "?"; lop the code length (3); option receives the code.
// Returns its status in errmes.
void mzhop(std::string_view caller, std::string& lineop, int32_t lop, std::string& option,
           std::string& errmes);
// Answers a help request of the display options screen.
// Returns its status in errmes.
void mzhxo1(std::string& lineop, int32_t lop, std::string& option, std::string& errmes);
