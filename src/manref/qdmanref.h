// Manual references (module qdmanref): the built-in table of the QUORLAN Manual's
// sections, the local table read from the user's copy of the manual (qdmanual.htm in
// the installation folder), and the routines that turn a topic identifier into the
// reference lines that messages print. None of them pushes a call-trace name.
// Every routine here stops on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qdmanref {

// Capacity of both tables and the widths of their columns.
constexpr int32_t mxmanref = 2000;
constexpr std::size_t manref_id_width = 20;
constexpr std::size_t manref_sectionno_width = 12;
constexpr std::size_t manref_text_width = 70;
constexpr std::size_t manref_date_width = 17;

// Where users find every dated version of the manual; printed in the notices about the
// local copy. The one place this setting lives.
constexpr std::string_view manual_archive_address =
    "https://www.quorlan.example/qdmanual-archive.htm";

// Name of the local manual file in the installation folder, and the folder tried when
// the installation folder is not known.
constexpr std::string_view local_manual_name = "qdmanual.htm";
constexpr std::string_view default_install_folder = "C:\\QD";

// The module's state: one instance for the run. Table slots are fixed-width fields,
// numbered from 1 (slot i is element i-1); an unfilled slot holds zero characters. The
// mxmanref slots of both tables are made when either table is first loaded.
struct qdmanref_t {
  std::vector<std::string> manref_id, manref_sectionno, manref_text;
  int32_t nmanref = 0;
  int32_t manref_creation_date = 0;
  std::string mr_cd_pstring;
  int32_t len_mr_cd_pstring = 0;

  std::vector<std::string> htm_manref_id, htm_manref_sectionno, htm_manref_text;
  int32_t htm_nmanref = 0;
  int32_t htm_manref_creation_date = 0;
  // Column widths announced by the local file's header; stored, never used.
  int32_t htm_manref_id_fwidth = 0, htm_manref_sectionno_fwidth = 0, htm_manref_text_fwidth = 0;
  std::string htm_mr_cd_pstring;
  int32_t len_htm_mr_cd_pstring = 0;
  bool havehtmmanrefs = false;

  std::string fullnameqdhtmmanfile;
  int32_t lenfullnameqdhtm = 0;

  bool use_qdmanref = true;           // formatted references, not the caller's old text
  bool qdmanref_writetopicid = true;  // append "[TopicID:...]" to each reference
  bool qdrefinitialised = false;      // tables loaded

  qdmanref_t() { reset(); }
  void reset();
  // Both tables' slots, unfilled, unless they are made already.
  void make_slots();
};

extern qdmanref_t qdmanref_vars;

// --- Tables --------------------------------------------------------------------------

// Loads the built-in table, its date text and the local table (once per run).
void qdimanrefs(std::string& errmes);
// The load with a given row count and date; qdimanrefs passes the built-in ones.
void qdimanrefs_with(int32_t nmanref, int32_t creation_date, std::string& errmes);
// Row of `id` in the built-in table; stops the run when absent.
void qdfindmanrefid(std::string_view id, int32_t& idaddress, std::string& errmes);
// Row of `id` in the local table; false and 0 when absent. Never stops.
void qdfindhtmmanrefid(std::string_view id, bool& foundid, int32_t& idaddress, std::string& errmes);
// The date yyyymmdd as text ("27 September 2018") in a 17-character field.
void qdmrcdps(int32_t dateint, std::string& pstring, int32_t& lenpstring, std::string& errmes);

// --- References ----------------------------------------------------------------------

// Prints the reference for `manrefid` and the notices about the local manual.
void manreftt(std::string_view manrefid, std::string_view oldmess, std::string& errmes);
// Formats the reference into the caller's fixed-length lines (their sizes are their
// declared lengths); prints nothing.
void manrefr2l(std::string_view manrefid, std::string_view oldmess, int32_t reqmaxll,
               int32_t lhmargin1, std::string& manrefmess1, int32_t& lenmanrefmess1,
               int32_t lhmargin2, std::string& manrefmess2, int32_t& lenmanrefmess2,
               std::string& errmes);
// Chooses the section number and title to cite and fills the notice lines (fixed-length
// fields; at most six are written).
void qdwhichmanref(std::string_view manrefid, std::string& secno, std::string& longtext,
                   bool& haveextramess, std::span<std::string> extramess, std::string& errmes);
// Formats the reference lines.
void qdfmtmrtts(std::string_view manrefid, std::string_view secno, std::string_view longtext,
                bool writetopicid, int32_t reqmaxll, int32_t lhmargin1, std::string& manrefmess1,
                int32_t& lenmanrefmess1, int32_t lhmargin2, std::string& manrefmess2,
                int32_t& lenmanrefmess2, bool& writetwolines, std::string& errmes);
// Reads the local manual file into the local table; readok when the block was read whole.
void qdreadhtmmanrefs(bool& readok, std::string& errmes);

}  // namespace qdmanref
