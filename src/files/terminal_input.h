// Terminal and Stored-input line reading: every answer the program takes from its user
// is one line read here, from standard input, from the Stored-input (STI) file that
// stands in for it, or from an open text unit.
//
// Input rules of terminal and STI lines: "!" begins a comment and "!!" stands for one
// "!"; a tab counts as a blank; any other control character stops the run, except one
// Control-Z as the last non-blank character of a line (every later line of that source
// must then be blank); at most 500 characters may remain after comment removal. Each
// answer is echoed to the terminal and LOG file as typed and, while inputs are stored,
// appended unchanged to the SIF file. When an incomplete STI file in mode 'a' ends, the
// further answers are taken from the terminal and appended to that file.
//
// A line is never cut silently: the whole line is judged (a terminal or STI answer that
// is too long stops the run; a text-unit line is handed over whole when the caller's
// field is empty).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Reads one answer: `readun` 0 the terminal or STI file, otherwise an open text unit.
// `chstr` receives the answer after comment removal (a non-empty field is blank-padded
// or cut to its length; an empty one receives the answer whole). `doneok` is true when
// an answer was delivered; false only for a failed text-unit read in recovery mode.
// 'file "<name>", line <n>' for messages about the text file open on unit: n is the
// number of the line last read plus `ahead`.
std::string where_in_file(int32_t unit, int64_t ahead = 0);
// Returns its status in errmes.
void qdinc2(int32_t readun, std::string& chstr, bool& doneok, std::string& errmes);
// One answer from the terminal or STI file; stops ("E-DONEOK problem") when none came.
// Returns its status in errmes.
void qdincs(std::string& chstr, std::string& errmes);
// Removes comments from `line` in place; `newlen` is the length of the part to keep
// (0 for a line whose first character begins a comment).
void qdisex(std::string& line, int32_t& newlen, std::string& errmes);
// Per-source bookkeeping: slot 1 for the terminal (issti 'n'), slot 2 for the STI file
// (any other letter). Actions: "b" reset both slots; "s" save errch (its first
// character, a blank when empty), errlno and errcno; "i" count one more line and return
// the count in curlno; "?" return the saved character (errch blank-padded, or one
// character when empty), line, column and the line count; "L" return the line count.
void qdstil(std::string_view action, char issti, std::string& errch, int32_t& errlno, int32_t& errcno,
            int32_t& curlno, std::string& errmes);
// The blank line printed before each terminal read (under Windows only).
void qdcpmt(std::string& errmes);
// Prints elements start .. start+number-1 (1-based) of `array`, one message each, with
// output mode `act` and `unit`; asserts 0 <= number, 1 <= start, start+number-1 <= dim.
void qdtoac(char act, int32_t unit, int32_t dim, std::span<const std::string> array, int32_t start,
            int32_t number, std::string& errmes);

namespace terminal_input {

// Writes `text` to the terminal and LOG file as the LOG mode says, as one line with the
// leading blank of every terminal message, without applying layout markers: for texts
// the user typed (answers, lines shown with an error marker).
void write_raw(std::string_view text, std::string& errmes);

// Drops what has been read ahead from standard input (tests that replace file
// descriptor 0 call it, as must anything that replaces standard input while running).
void reset_for_tests();

}  // namespace terminal_input
