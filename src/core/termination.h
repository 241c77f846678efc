// Central error stop, normal stop, warning counts and the registered-file list
// (modules termination and termination_types).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace termination {

// Error classes.
constexpr int32_t prog_err_id = 15300;           // internal program error
constexpr int32_t user_err_id = 15500;           // user or data error, or passed up
constexpr int32_t inp_non_recov_err_id = 17000;  // bad input (recoverable in recovery mode)
constexpr int32_t int_write_err_id = 23200;
constexpr int32_t end_in_read_err_id = 23500;
constexpr int32_t write_err_id = 23600;
constexpr int32_t read_err_id = 23700;
constexpr int32_t alloc_err_id = 24200;
constexpr int32_t dealloc_err_id = 24300;

// Returns only for bad input in recovery mode and for an error an active context
// ignores; otherwise ends the run through qdstop (run_stop is thrown).
void error_stop(std::string_view caller, std::string_view errmes, int32_t error_type,
                std::optional<int32_t> iostatus = {}, std::optional<int32_t> unit_nr = {});

void print_original_err_format(std::string_view caller, std::string_view errmes);

// Warning counter: action "in" adds counter, "st" sets it; category default "general".
void qdwrn(std::string_view action, int32_t counter, std::string_view wtype = "general");

// Normal stop: summaries, closing of the standard files, run report, exit code.
[[noreturn]] void qdstop(std::string_view errmes);

// Clears the module state (warning counts, stop recursion guard) for tests.
void reset_for_tests();

}  // namespace termination

namespace termination_types {

struct file_termination {
  int32_t unit_nr = 0;
  std::string fname;             // 80 characters
  std::string file_description;  // 50 characters
  std::string faction;           // "keep", "delete" or "werr" (10 characters)
};

void add_file_handle(int32_t unit_nr, std::string_view description, std::string_view faction,
                     std::string_view fname);
void set_file_handle(int32_t unit_nr, std::string_view description, std::string_view faction);
void delete_file_handle(int32_t unit_nr);
void print_file_handles();
void destroy_file_termination_type();
void activate_error_handling(std::string_view rname);
void deactivate_error_handling(std::string_view rname);

}  // namespace termination_types

// Error-return messages.
void peret(std::string_view name);
void peretm(std::string_view name, std::string_view errmes);
