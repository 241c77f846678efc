// The two forms in which the Solution file and its companions hold an array: a header of a
// header-array file ("ha"), or a group of the older sequential binary form ("4b"): a
// record holding the group's four-letter name followed by the values as record sequences
// whose records begin with a fill text of four blanks.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace record_groups {

// The form word cut to two characters; anything but "ha" or "4b" stops the run in `routine`
// with "<what>" followed by the form.
std::string form_of(std::string_view routine, std::string_view form, std::string_view what, std::string& errmes);
// The form of the file open on `unit`: `readtype` when known, else its XXWT header.
std::string read_form(int32_t unit, bool knowreadtype, std::string_view readtype, std::string& errmes);

// A group's name record; a failed write stops the run in `routine` (write class).
void write_name(std::string_view routine, int32_t unit, std::string_view name, std::string& errmes);
// One array as a record sequence of the "4b" form (no name record).
void write_ints(int32_t unit, std::span<const int32_t> v, std::string& errmes);
void write_strings(int32_t unit, std::span<const std::string> v, int32_t len, std::string& errmes);

// Finds group `name` on a "4b" file; false when it is absent.
bool find_group(int32_t unit, std::string_view name, std::string& errmes);
// The record sequence at the unit's position: at most `room` values (more stop the run
// naming `dname`), strings of `len` characters.
std::vector<int32_t> read_ints(int32_t unit, int32_t room, std::string_view dname, std::string& errmes);
std::vector<std::string> read_strings(int32_t unit, int32_t room, int32_t len, std::string_view dname,
                                      std::string& errmes);

// Header-array character and integer headers from vectors (an empty vector writes an
// empty header).
void put_strings(int32_t unit, std::string_view header, std::span<const std::string> v, int32_t len,
                 std::string_view lname, std::string& errmes);
void put_ints(int32_t unit, std::string_view header, std::span<const int32_t> v, std::string_view lname,
              std::string& errmes);
// One array in either form: a header of a header-array file ("ha"), or ("4b") a name
// record (a failed write stops in `routine`) followed by the values as a record sequence;
// reals without `name_record` in the "4b" form are the bare record sequence.
void put_strings_in(std::string_view routine, std::string_view form, int32_t unit, std::string_view header,
                    std::span<const std::string> v, int32_t len, std::string_view lname, std::string& errmes);
void put_ints_in(std::string_view routine, std::string_view form, int32_t unit, std::string_view header,
                 std::span<const int32_t> v, std::string_view lname, std::string& errmes);
void put_reals_in(std::string_view routine, std::string_view form, int32_t unit, std::string_view header,
                  std::span<const float> v, std::string_view lname, bool name_record, std::string& errmes);
// A header's number of values on a file of form `form`, -1 when absent.
int32_t count_of(int32_t unit, std::string_view form, std::string_view header, bool mustexist, std::string& errmes);
// A character header whose strings must be `len` long (else the run stops in `routine`
// with `problem`); at most `room` strings, more stop naming `dname`.
std::vector<std::string> get_strings(std::string_view routine, int32_t unit, std::string_view header, int32_t len,
                                     int32_t room, std::string_view dname, std::string_view problem,
                                     std::string& errmes);
// An integer header of exactly n x 1 values.
std::vector<int32_t> get_ints(int32_t unit, std::string_view header, int32_t n, std::string& errmes);

}  // namespace record_groups
