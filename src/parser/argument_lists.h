// The clauses of a WRITE or DISPLAY statement between its qualifiers and its location:
//   quantifiers  ( ALL , index , set )            (wnsiq probes, wnsgq parses, wnsmix)
//   arguments    ( index | "element" { , ... } )  of a coefficient or variable (wnsga)
//   a list       ( set | "element" { , ... } )    of sets and elements (wnsgsea)
// with the element-name check (wnscen: an element of a set known only at run time becomes
// a one-element set "S@<element>" and a subset of that set, each with its statement
// group) and the intertemporal agreement of an index with the set it stands for
// (wnsitch). Errors are reported against the Command-file statement; syntax errors end
// the clause (syer), semantic errors let it go on.
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "parser/lexer.h"
#include "parser/parser_state.h"

namespace wnsdec {

// At most this many quantifiers in force, and arguments of one reference.
constexpr int32_t mminsk = 7;
constexpr int32_t max_reference_arguments = 7;
// Capacity of a list of sets and elements.
constexpr int32_t list_capacity = 15;

// The ALL indices in force in one statement, 1-based by position p at [p - 1]: the
// index's name, its number in the index-name table (kvinc5.innam) and its set (-1 when
// the name is not a set).
struct index_stack_t {
  int32_t tpinsk = 0;
  std::array<std::string, mminsk> inisk;
  std::array<int32_t, mminsk> innisk{};
  std::array<int32_t, mminsk> stnisk{};
};

// One list of sets and elements: per item the set's number, or 0 and the element's text
// (64 characters); -100 beyond the items.
struct set_element_list_t {
  int32_t numargfound = 0;
  std::array<int32_t, list_capacity> argsetnumbers{};
  std::array<std::string, list_capacity> argelementnames;
};

// What wnsga reads of one reference's arguments, per argument i at [i - 1].
struct arguments_t {
  int32_t narg = 0;
  std::array<int32_t, max_reference_arguments> ieint{};  // index number, or element number
  std::array<char, max_reference_arguments> isinel{};    // 'i' index, 'e' element
  char astp = 's';                                        // 'a' every component
  bool eof = false, syer = false;
};

// The token records of one statement (the 4-character records of
// coefficients/token_records.h): record p at rec[p - 1], tprec the last one written. They
// go to the unit wnsdec::state.recun when it is not 0. Nothing in this program reads them
// back; a statement that needs more than mmrec records is the user's error.
constexpr int32_t mmrec = 50;
struct token_buffer_t {
  std::array<std::string, mmrec> rec;
  int32_t tprec = 0;
};

// Module wnsrwd1: per argument of the reference being parsed, the set in which an element
// argument was found (0 for an index).
struct wnsrwd1_t {
  std::array<int32_t, max_reference_arguments> seteltisin{};
  void reset() { *this = wnsrwd1_t{}; }
};
extern wnsrwd1_t wnsrwd1;

}  // namespace wnsdec

// Whether set a is set b or declared a subset of it by a subset statement so far (postsim
// ones count only inside a postsim statement); chains of statements do not count.
bool is_declared_subset(int32_t a, int32_t b, std::string& errmes);
// Whether the next tokens begin "(ALL," (nmchrq 3; 1 only "(", 2 "(ALL"). Consumes tokens:
// the caller saves and restores the read position around it. syer: a lexical error.
void wnsiq(int32_t nmchrq, bool& syer, bool& answer, const wnsdec::cmf_args& cm, std::string& errmes);
// One quantifier of statement kind igtype ("wr" or "ds"): its index pushed on `stack` and
// numbered in the index-name table, its set checked. A condition is refused. An eighth
// quantifier is a syntax error (the stack holds 7). While the run is free of errors its
// records "op" ALL, "in" indno and "st" setno are appended to `rec`.
void wnsgq(std::string_view igtype, bool& eof, bool& syer, int32_t& indno, int32_t& setno, bool& iscond, bool echinf,
           wnsdec::index_stack_t& stack, wnsdec::token_buffer_t& rec, const wnsdec::cmf_args& cm,
           std::string& errmes);
// Writes one token (tkint for integer types, tkchar for texts and operators) into `rec`
// at position stpos, leaving tprec alone; nrec is the number of records it took.
void write_token_at(wnsdec::token_buffer_t& rec, int32_t stpos, std::string_view tktp, int32_t tkint,
                    std::string_view tkchar, int32_t& nrec, std::string& errmes);
// Appends one token to `rec` at tprec + 1 and advances tprec by its records.
void append_token(wnsdec::token_buffer_t& rec, std::string_view tktp, int32_t tkint, std::string_view tkchar,
                  std::string& errmes);
// The records of index tkint used as an argument, from stpos of array (unit 0; else the
// direct-access unit) of capacity dim, named dname in messages: "in" without an offset,
// "jn" and then "os" tkos with one (ispt: the starred types "i*" and "j*"). nrec is the
// number of records written.
void wntio(int32_t unit, int32_t dim, std::string_view dname, std::span<std::string> array, int32_t stpos, bool ispt,
           int32_t tkint, int32_t tkos, int32_t& nrec, std::string& errmes);
// The index token of a quantifier: checked, pushed and numbered (indno).
void wnsmix(const wnsdec::token_t& tok, int32_t& indno, wnsdec::index_stack_t& stack, bool& syer,
            const wnsdec::cmf_args& cm, std::string& errmes);
// A list of sets and elements from the "(" on, through the ")". allowelements: quoted
// elements are items.
void wnsgsea(bool allowelements, int32_t& sttok, wnsdec::set_element_list_t& list, bool& syer, bool& eof,
             const wnsdec::cmf_args& cm, std::string& errmes);
// The arguments of coefficient (which 'c') or variable ('v') cvno, 0 when unknown, in a
// statement of kind igtype "rd", "wr" or "ds" (the only kinds extra statements have; any
// other stops). found: the caller has read them as a list (numargfound items); the ALL
// indices in force must each stand in one argument. While the run is free of errors each
// argument's records are appended to `rec` at its "," or ")": an element "el" (and "st"
// with the set it was found in), an index those of wntio.
void wnsga(std::string_view igtype, int32_t cvno, char which, bool echinf, const wnsdec::index_stack_t& stack,
           const wnsdec::set_element_list_t* found, int32_t osttok, wnsdec::arguments_t& out,
           wnsdec::token_buffer_t& rec, const wnsdec::cmf_args& cm, std::string& errmes);
// Element eltnam (in quotes in the statement) where set exsetn is required: eltno its
// number in set elstno (exsetn for fixed elements, else the one-element set made or
// reused for it); 0 and 0 after a reported error.
void wnscen(std::string_view eltnam, int32_t exsetn, int32_t& eltno, int32_t& elstno, int32_t sttok,
            const wnsdec::cmf_args& cm, std::string& errmes);
// Whether set setno, over which an index (kind 'i', named thisindexname), an index
// expression ('e') or the first argument of $POS ('E') ranges, agrees in its intertemporal
// properties with the set exsetn required there; one semantic error when not.
void wnsitch(int32_t setno, int32_t exsetn, char indexexptype, std::string_view thisindexname, int32_t sttok,
             const wnsdec::cmf_args& cm, std::string& errmes);
