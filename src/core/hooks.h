// Upward calls of the core runtime. The error stop and the normal stop need services of
// higher areas (file layer, servant runs, model-language side). Those areas register
// them here at start-up; a hook left empty is skipped (only unit tests of the core run
// without them).
// Every routine here returns its status in errmes.
#pragma once
#include <optional>
#include <vector>
#include <cstdint>
#include <string>
#include <string_view>

namespace core_hooks {

// File layer.
extern void (*clfile)(int32_t unit, std::string_view status, std::string& errmes);
extern void (*clseq)(int32_t unit, std::string_view status, std::string& errmes);
extern void (*qdiefn)(int32_t outun, int32_t filun, std::string_view mes, std::string& errmes);
// Stops on failure.
extern void (*qdtdc)(std::string& tmdate, std::string& errmes);
extern void (*qdrelaps)(std::string_view line1, std::string_view line2, std::string_view line3,
                        std::string_view line4, int startyearno, int startdayno,
                        int startsecondsno, std::string& errmes);
// Stops on failure.
extern void (*qduni2)(std::string_view action, int32_t& lunit, std::string_view undesc,
                      std::string& errmes);
// Stops on failure.
extern void (*qdunit)(std::string_view action, int32_t& lunit, std::string& errmes);
extern void (*opflpn)(int32_t unit, std::string_view fname, std::string_view status,
                      std::string_view ftype, bool& openok, std::string& errmes);
extern void (*qdtun)(int32_t lunit);
// The build's 6-character compiler code ("GF64  " for this build when left empty).
// Stops on failure.
extern void (*qdccmp)(std::string& cmpile, std::string& errmes);

// Servant runs.
extern void (*mzcmsf)(std::string_view stopreason, std::string& errmes);
extern bool (*isslave)();
extern std::string (*thisslavefinishedfile)();

// Model-language side: placeholder routine and the Information-file unit (0 when none).
extern void (*wncnsi)(std::string& errmes);
extern int32_t (*infun)();

// Model tables: the saved seed of the model's random-number generator
// (wnmzcom1::origseedvalues).
extern std::optional<std::vector<int32_t>>& (*origseedvalues)();

}  // namespace core_hooks
