// The checks every record read from or written to a header-array file passes, and the
// file and header their messages name (module read_write_error_handler).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/termination.h"

namespace read_write_error_handler {

// The file and header named by the messages: file name and header text (without
// trailing blanks), each between double quotes.
void set_error_info(int32_t unitnr, std::string_view header);
// Returns when the read went well (ios 0, equal lengths, blank filler); otherwise reports
// the file and header and stops the run as a damaged input file (class 15500).
void check_read(std::string_view caller, int32_t line, int32_t ios, int32_t rec_len,
                int32_t rec_len1, std::string_view blanks);
// A filler as check_read judges it (blank or not), for a filler read as a view that does
// not last until the check.
inline std::string_view filler_seen(std::string_view filler) {
  return filler.find_first_not_of(' ') == std::string_view::npos ? "" : "*";
}
// Stops as check_read does for a record length mismatch: a length, or a count that must
// agree with the record's length, that cannot be right.
[[noreturn]] void stop_bad_length(std::string_view caller, int32_t line, int32_t len);
// Reports data on file that cannot be right (a count, size or position out of range),
// naming the file and header, and stops the run with `text`: class 15500 for what the
// file says, class 15300 where the program's own walk or state is at fault.
[[noreturn]] void stop_damaged(std::string_view caller, std::string_view text,
                               termination::error_class cls = termination::error_class::user);
// Says what an existing file holds that cannot be (" %% File "<name>" is damaged: <what>.")
// and makes the file and `header` those stop_damaged names; the stop follows.
void say_damaged(int32_t unitnr, std::string_view header, std::string_view what);
// Returns unless ios > 0; then reports and stops the run: a write the system refused as a
// failed write naming the file and the reason (exit 1), any other status as an internal
// error (class 15300).
void check_write(std::string_view caller, int32_t line, int32_t ios);

// Keeps the file and header the messages name while it lives, and puts them back at its
// end (for a read on the side, such as a header read when first asked for).
class context_keeper {
 public:
  context_keeper();
  ~context_keeper();
  context_keeper(const context_keeper&) = delete;
  context_keeper& operator=(const context_keeper&) = delete;

 private:
  int32_t unit_;
  bool set_;
  std::string header_;
};

// The context as it stands (for tests).
const std::string& current_filename();
const std::string& current_headname();

}  // namespace read_write_error_handler
