// The read and write checks of header-array records, with the file and header context kept per
// read (restored by a keeper) and the names made only when a message needs them.
#include "header_array/read_write_error_handler.h"

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace read_write_error_handler {

namespace {
// The unit and header of the records being read; their texts are made only when a
// message needs them.
struct context_t {
  int32_t unit = 0;
  bool set = false;
  std::string header;  // without trailing blanks
  std::string filename;
  std::string headname;
};
context_t& ctx() {
  static context_t c;
  return c;
}

// The file and header names between double quotes, as the messages show them.
void format_names() {
  context_t& c = ctx();
  if (!c.set) return;
  std::string name = unit_io::name_of(c.unit);
  if (name.size() > 300) name.resize(300);
  c.filename.assign(1, '"').append(fixed_field::rtrim(name)).append(1, '"');
  c.headname.assign(1, '"').append(c.header).append(1, '"');
}

void report_reading_error() {
  format_names();
  qd_output::qd_to_out_1('t', 0,
                         " %%Error-Encountered error while reading file \\\\b" + ctx().filename +
                             "\\\\b at header " + ctx().headname);
}

void where_line(std::string_view caller, int32_t line) {
  qd_output::qd_to_out_1('t', 0,
                         "         This happened in routine " + fixed_field::rtrim_copy(caller) + " at line " +
                             std::to_string(line));
}
}  // namespace

void set_error_info(int32_t unitnr, std::string_view header) {
  context_t& c = ctx();
  c.unit = unitnr;
  c.set = true;
  c.header.assign(fixed_field::rtrim(header));
}

void check_read(std::string_view caller, int32_t line, int32_t ios, int32_t rec_len,
                int32_t rec_len1, std::string_view blanks) {
  // A write behind the run that failed is given by the unit's next status, a read's too:
  // the failed write is what is reported.
  if (ios == unit_io::iostat_write_failed) check_write(caller, line, ios);
  std::string_view text;
  if (ios > 0) {
    text = "E-Error in read";
  } else if (ios < 0) {
    text = "E-End of file during read";
  } else if (rec_len != rec_len1) {
    text = "E-Record length mismatch ";
  } else if (blanks.find_first_not_of(' ') != std::string_view::npos) {
    text = "E-Nonblank at start of record ";
  } else {
    return;
  }
  report_reading_error();
  where_line(caller, line);
  // A file that cannot be read as it claims to be is the user's damaged or wrong input.
  termination::stop(termination::routine{caller}, text, termination::error_class::user);
}

void stop_bad_length(std::string_view caller, int32_t line, int32_t len) {
  check_read(caller, line, 0, len, len == 0 ? 1 : 0, "");
  termination::stop(termination::routine{caller}, "E-Record length mismatch ", termination::error_class::user);
}

void stop_damaged(std::string_view caller, std::string_view text, termination::error_class cls) {
  report_reading_error();
  termination::stop(termination::routine{caller}, text, cls);
}

void say_damaged(int32_t unitnr, std::string_view header, std::string_view what) {
  set_error_info(unitnr, header);
  qd_output::qd_to_out('t', 0, "\\\\n %% File \"", fixed_field::rtrim(unit_io::name_of(unitnr)), "\" is damaged: ", what,
                       ".");
}

void check_write(std::string_view caller, int32_t line, int32_t ios) {
  if (ios <= 0) return;
  where_line(caller, line);
  // A write the system refused (a full disk) is a problem outside the program.
  if (ios == unit_io::iostat_write_failed) termination::write_failed(termination::routine{caller}, ctx().unit, ios);
  termination::stop(termination::routine{caller}, "E-Error in write", termination::error_class::program);
}

context_keeper::context_keeper() : unit_(ctx().unit), set_(ctx().set), header_(ctx().header) {}
context_keeper::~context_keeper() {
  context_t& c = ctx();
  c.unit = unit_;
  c.set = set_;
  c.header = header_;
}

const std::string& current_filename() {
  format_names();
  return ctx().filename;
}
const std::string& current_headname() {
  format_names();
  return ctx().headname;
}
namespace {
const state_registry::registrar reg{state_registry::rank::header_array, "read_write_error_handler", [] {
  ctx() = context_t{};
}};
}  // namespace

}  // namespace read_write_error_handler
