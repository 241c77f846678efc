// Upward calls of the core runtime. The error stop, the normal stop, the arithmetic
// checks and the random-number generator need services of higher areas; those areas fill
// their entries at start-up (`<area>_register_hooks()`). An empty entry is skipped (only
// unit tests of the core run without them).
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct core_services_t {
  // File layer (files_register_hooks).
  void (*clfile)(int32_t unit, std::string_view status, std::string& errmes) = nullptr;
  void (*clseq)(int32_t unit, std::string_view status, std::string& errmes) = nullptr;
  void (*qdiefn)(int32_t outun, int32_t filun, std::string_view mes, std::string& errmes) = nullptr;
  // Stops on failure.
  void (*qdtdc)(std::string& tmdate, std::string& errmes) = nullptr;
  void (*qdrelaps)(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
                   int startyearno, int startdayno, int startsecondsno, std::string& errmes) = nullptr;
  // Stops on failure.
  void (*qduni2)(std::string_view action, int32_t& lunit, std::string_view undesc, std::string& errmes) = nullptr;
  // Stops on failure.
  void (*qdunit)(std::string_view action, int32_t& lunit, std::string& errmes) = nullptr;
  void (*opflpn)(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
                 bool& openok, std::string& errmes) = nullptr;
  void (*qdtun)(int32_t lunit) = nullptr;
  // The build's 6-character compiler code ("GF64  " for this build when left empty).
  // Stops on failure.
  void (*qdccmp)(std::string& cmpile, std::string& errmes) = nullptr;

  // Servant runs (simulation_register_hooks).
  void (*mzcmsf)(std::string_view stopreason, std::string& errmes) = nullptr;
  bool (*isslave)() = nullptr;
  std::string (*thisslavefinishedfile)() = nullptr;
  // A master's servants still running at a stop (servants_register_hooks): each is told to
  // stop and its process ended.
  void (*end_servants)() = nullptr;

  // Model-language side (statements_register_hooks): placeholder routine, the
  // Information-file unit (0 when none), and the arithmetic error report of a generated
  // routine, which ends the run through the error stop unless errmes already begins with
  // 'E' (without it the arithmetic check stops the run itself).
  void (*wncnsi)(std::string& errmes) = nullptr;
  int32_t (*infun)() = nullptr;
  // Stops on failure.
  void (*mzier)(int32_t ier, int32_t axtun, std::string& errmes) = nullptr;

  // Model tables (model_tables_register_hooks): the saved seed of the model's
  // random-number generator (wnmzcom1::origseedvalues).
  std::optional<std::vector<int32_t>>& (*origseedvalues)() = nullptr;

  // Manual references (manref_register_hooks): prints the reference for the topic
  // identifier, oldmess the older form; without it the reference line is left out.
  // Stops on failure.
  void (*manreftt)(std::string_view manrefid, std::string_view oldmess, std::string& errmes) = nullptr;

  // The model's logical data files (logical_files_register_hooks): settled at a stop as
  // the end of a run after a fatal error settles them, before the registered files;
  // message is the stop's E- message.
  void (*settle_data_files)(const std::string& message) = nullptr;

  void reset() { *this = core_services_t{}; }
};
extern core_services_t core_services;
