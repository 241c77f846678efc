// Typed variable lists: the small command language behind the menu choice "L" (at the
// prompt "> Next command (or ? for help)" the user adds all or some components of listed
// variables, the macro variables, shows the old set or what has been chosen, asks for
// help, and finishes or quits), the processing of the list after the commands a and s,
// the help, and the displays of what has been chosen and of a pointer list.
//
// Every answer is read through the terminal readers, so a Stored-input file replays the
// dialogue. The old set is the pointer list (bcomp, blist) and its status string bset
// (from position stbset); the new set is the status string sset (from stsset), the
// counts scomp and at the end the pointer list (scomp, slist, tslist). Vectors are spans
// whose entry k (1-based) lies at index k - 1.
// Every routine here stops on failure. In batch mode a user's mistake ends the run
// (class 17000); in recovery mode the loop asks again.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "variables/variable_list.h"

namespace list_commands {

// The settings one list loop shares with the lists it processes.
struct list_context {
  bool stvaav = false;  // set names and variables' argument sets are known
  bool ssinav = false;  // subsets are known
  bool remord = false;  // remember the order in which variables are chosen
  int32_t dvord = 0;    // capacity of vord
  std::span<int32_t> vord;
  int32_t* nvch = nullptr;  // the number of variables in vord (may be null without remord)
};

// The command loop. slist(1..nvar) holds each variable's component offset while the
// loop runs, slist from nvar+1 the numbers typed for one variable (capacity dslist,
// named dslnam). quit: the user gave up; nchosn: the components chosen. mmline: length
// of the input line (at most 200).
void chssl(const variable_selection::variable_list& vars, std::span<const int32_t> bcomp, int32_t dblist,
           std::span<const int32_t> blist, std::string& bset, int32_t stbset, std::string_view bname,
           std::string_view sname, bool& quit, int32_t& nchosn, std::span<int32_t> scomp, int32_t dslist,
           std::string_view dslnam, std::span<int32_t> slist, int32_t& tslist, std::string& sset, int32_t stsset,
           int32_t mmline, const list_context& ctx, std::string& errmes);

// The words of line from startp for the command which ('a' all components, 's' some) of
// the listed variables: names, names with argument lists, parenthesised lists of set
// names ('a' only). Chosen components get the mark 'y' in subset (after sksset); the
// numbers typed go to comps after skcomp (capacity mmcomp, named dname).
void chasl(std::string_view line, int32_t startp, const variable_selection::variable_list& vars,
           std::span<const int32_t> colbf, std::string_view bsdesc, std::string_view ssdesc, int32_t skbset,
           std::string_view bigset, int32_t sksset, std::string& subset, char which, int32_t mmcomp,
           std::string_view dname, int32_t skcomp, std::span<int32_t> comps, std::span<const int32_t> bgcomp,
           std::span<int32_t> sscomp, int32_t llinew, int32_t mmarg, const list_context& ctx, std::string& errmes);

// The help: the command table when line has no word after startp, else the detailed help
// of each command letter named.
void chhlp(std::string_view line, int32_t startp, std::string_view bname, std::string_view sname,
           std::string& errmes);

// Prints on unit the variables whose components carry setch in sset (after sksset),
// described by setdes: counts and, for the partly chosen ones, their components as
// ranges on lines of at most linwid characters.
void chwch(int32_t unit, const variable_selection::variable_list& vars, std::span<const int32_t> scomp,
           std::string_view sset, int32_t sksset, std::string_view setdes, char setch, int32_t linwid,
           std::string& errmes);

// Prints the pointer list (numcom, list) described by descri on unit (0 the terminal and
// LOG), lines at most llinew wide.
void whichc(int32_t unit, const variable_selection::variable_list& vars, std::span<const int32_t> numcom,
            int32_t mmlist, std::span<const int32_t> list, std::string_view descri, int32_t llinew,
            std::string& errmes);

}  // namespace list_commands
