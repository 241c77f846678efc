// Shared working state of the opener of the logical data files: the run's facts it asks
// for once, the names the Command file gave to the original files, and every file name
// the run will read or create, so that two roles never share one file. Used only by the
// opener's own files (logical_files.cpp, logical_file_versions.cpp).
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logical_files_detail {

// A file name the run has given a role.
struct claim {
  enum class kind { original, created, updated, intermediate };
  std::string name;  // trimmed
  kind what;
  int32_t row;        // logical file (numfl + 1 the extra row, 0 the FORMULA(INITIAL) data)
  std::string role;   // for messages: "new file with logical name 'OUT'"
};

struct context {
  bool case_sensitive = true;
  bool iscmdf = false, isrec = false, isslave = false;
  bool cmrtok = false;
  std::string cmroot;                 // the Command file's name without ".cmf"
  std::array<std::string, 7> suffix;  // ".ud3" .. ".ud9"
  int32_t slen = 0;
  bool isrpt = false;
  int32_t rptun = 0;
  std::vector<std::string> orig;  // Command-file names of the original files, by row (0 unused)
  std::vector<claim> claims;
  std::string errmes = std::string(70, ' ');
};

inline constexpr std::string_view rname = "MZOADF";
inline constexpr std::string_view default_root = "QDXXX";

// The logical name of row i trimmed (at least one blank), for messages.
std::string logical(int32_t i);
void out(std::string_view text);
[[noreturn]] void stop_user(context& c, std::string_view text);
[[noreturn]] void stop_program(context& c, std::string_view text);
// Whether two names are one file: the same existing file (device and inode), else the
// same absolute path with "." and ".." resolved (letter case ignored when file names are
// not case-sensitive).
bool same_file(const context& c, std::string_view a, std::string_view b);
// Adds a claim after checking it against every earlier claim; a clash prints what the
// two roles are and stops the run before any file of the clash is created. With
// `may_ask_again` (a name typed at the terminal) in recovery mode, a clash of two updated
// names or two intermediate roots asks for the answer again instead: false, nothing added.
bool claim_name(context& c, claim n, bool may_ask_again = false);
// "<cmf>" in a name from the Command file replaced by the Command file's root.
void replace_cmf(context& c, std::string& name);
// The next unread statement that begins with `keyword` (0 when none is left; it is taken)
// and in `row` the row of the logical name that stands after `skip` words of it; an
// unknown name points at the statement and stops the run.
int32_t next_file_statement(context& c, std::string_view keyword, int32_t skip, int32_t& row);
// Points at statement cmd, prints `message` and stops the run with `text`.
[[noreturn]] void statement_stop(context& c, int32_t cmd, std::string_view message, std::string_view text);
// Stops at statement cmd when version v of row i has a name already; `which` is
// "original", "updated" or "intermediate".
void refuse_second_name(context& c, int32_t cmd, int32_t i, int v, std::string_view which, std::string_view text);
// Word `skip` + 1 of statement cmd (a file name) with "<cmf>" replaced, trimmed.
std::string name_word(context& c, int32_t cmd, int32_t skip);
// The separator line cut to n characters.
std::string separator(int32_t n);
// The run-report lines of a file: "Lfile <N> =" with its form and use words, then
// "File <N> = <name>" (`name` non-empty) or the name of the file open on `unit`.
void report_file(context& c, std::string_view form_word, std::string_view use_word, std::string_view lname,
                 std::string_view name, int32_t unit);
// A name asked at the terminal for a file the run creates (never blank).
std::string ask_full_name(context& c);
// Opens `name` on `unit` as a new file of kind `ftype` only to learn that it can be
// created, and leaves nothing changed: a new file is deleted again; an existing file is
// opened for writing without being cut and closed again, untouched.
bool trial_open(int32_t unit, std::string_view name, std::string_view ftype, std::string& errmes);

// The updated versions (Command-file names read, then tested) and the intermediate
// versions.
void name_updated_versions(context& c);
void test_updated_versions(context& c);
void name_intermediate_versions(context& c);
void test_intermediate_versions(context& c);

}  // namespace logical_files_detail
