// The master-and-servant record (module mslave): whether this run is a servant and which
// calculation it does, its work folder and the names of its exchange files; for a master
// which calculations its servants do and the names of their folders and files. One
// record, reset by the state registry. The master role itself is set by the option
// statements (command_file/sim_settings.h, mslave_roles).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace mslave {

// ---- A servant run -------------------------------------------------------------------
extern bool isslave;                           // this run is a servant
extern int32_t thisslavekmstsl;                // the calculation it does (1, 2 or 3)
extern int32_t thisslaveksint, thisslaveksinta;  // the subinterval it does and its counter value
extern std::string thisslaveworkdir;           // its work folder (512)
extern std::string thisslavefinishedfile;      // this servant's Finished file (512)
extern std::string thisslave_masterstopfile;   // the file that tells the master why it stops
extern std::string thisslave_slavestopfile;    // the master's request to stop
extern std::string thisslaverunningfile, thisslavejobinfofile, thisslavesetinfofile, thisslaveslcinfofile,
    thisslavetopsolfile, thisslaveoutputfile, thisslavelogfile, thisslavecmffile;
// In a servant run: the names without suffix of the auxiliary files the master gives it.
extern std::string thisslavexsfile, thisslavextfile;  // 512 characters
extern std::string mastercmffile;              // the master's Command-file name, from the job file
// Its work files under the names its master gives it (its folder and the short names).
extern std::string thisslaveswkfile, thisslavepwkfile, thisslavesbtfile, thisslavebcvfile, thisslaveiwkfile,
    thisslaveensfile, thisslavepnsfile;

// ---- A master run (entry k - 1 for calculation k) ------------------------------------
extern int32_t numberslaves;
extern std::array<bool, 3> dokmstslbyslave;    // calculation k is done by a servant
extern std::array<bool, 3> doingkmstslbyslave; // a servant is doing calculation k now
extern std::array<int32_t, 3> slavekmstsl;     // k when done by a servant, else 0
extern std::array<std::string, 3> slaveworkdir, slavejobinfofile, slavesetinfofile, slaveslcinfofile,
    slavetopsolfile, slaveoutputfile, slavelogfile, slavecmffile, slavexsfile, slavextfile, slavestopfile,
    masterstopfile, slavefinishedfile, slaverunningfile, slavestandarderrorfile;
// The servants' work files: the master's names of them (its shock and subtotals work files
// copied there, the others made empty for the servant to write).
extern std::array<std::string, 3> slaveswkfile, slavepwkfile, slavesbtfile, slavebcvfile, slaveiwkfile,
    slaveensfile, slavepnsfile;
extern bool masterusesqdisjobdone;

// ---- Both ----------------------------------------------------------------------------
// The short names of a servant's work files ("servant-output" and the file's suffix), set
// by mslave_methods::slaveshortnames.
extern std::string slaveswkshortname, slavepwkshortname, slavesbtshortname, slavebcvshortname, slaveiwkshortname,
    slaveensshortname, slavepnsshortname;

// The short names of the exchange files in a work folder.
inline constexpr const char* job_short = "servant-job.ms0";
inline constexpr const char* set_short = "servant-set.ms0";
inline constexpr const char* slc_short = "servant-slc.ms0";
inline constexpr const char* topsol_short = "servant-topsol.ms0";
inline constexpr const char* output_short = "servant-output";
inline constexpr const char* log_short = "servant-log.ms0";
inline constexpr const char* cmf_short = "servant-cmf.cmf";
inline constexpr const char* xs_short = "servant-xs";
inline constexpr const char* xt_short = "servant-xt";
inline constexpr const char* slavestop_short = "servant-stop";
inline constexpr const char* masterstop_short = "master-stop";
inline constexpr const char* finished_short = "servant-finished.ms0";
inline constexpr const char* running_short = "servant-running.ms0";
inline constexpr const char* stderror_short = "servant-stderror.ms0";
inline constexpr const char* digests_short = "servant-digests.ms0";
inline constexpr const char* slavemzmnzworkshortname = "qdxxx.w5k";

// Blanks the auxiliary-file names only.
void reset_auxiliary_names_for_tests();

}  // namespace mslave
