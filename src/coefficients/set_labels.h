// Component numbers and labels, size texts and set-and-element labels.
//
// Components of an array whose N argument sets have sizes S1..SN are numbered from 1,
// the first argument fastest: 1 + (E1-1) + (E2-1)*S1 + ... + (EN-1)*S1*...*S(N-1).
// A component label names one component: "1" for no argument, the argument alone for
// one, "(" arguments joined by the separator ")" for more; an argument is its element
// name where its set's elements are known (status "k"), quoted on request, else its
// element number. A set-and-element label (qdses*) names a block of components and
// always has parentheses: the set's name for a whole set, the quoted element name or the
// number for a fixed argument, %1, %2 ... for the arguments varying inside a matrix.
// Size texts join the sizes by "x" (3x12x5), "1" for no dimension.
//
// Output texts are fixed-length fields (the string's size is its length), blank-padded;
// nothing is written past their end.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/table_columns.h"

namespace set_labels {

// Element numbers arg[0..narg-1] of component cmpno of an array with set sizes setsz
// (at most 7 arguments).
void qdcnta(int32_t cmpno, int32_t narg, std::span<const int32_t> setsz, std::span<int32_t> arg, std::string& errmes);

// The component label of narg arguments with element numbers arg and set numbers argset
// (their sizes are the capacity), from the element statuses stelst, the element
// addresses elad and the element names stel (at most 40 characters).
void qdatc2(int32_t narg, std::span<const int32_t> arg, std::span<const int32_t> argset,
            const model_tables::text_column& stelst, const model_tables::column<int32_t>& elad,
            const model_tables::text_column& stel, std::string_view sep, bool addquo, std::string& chr, int32_t& lchar,
            std::string& errmes);

// As qdatc2 for up to 15 arguments with names of lenstringsinstel characters (at most
// 40). Without usesetandeltinfo every argument is its number. An argument whose set has
// status "e" takes the next caller-given name of argeltnam when useargeltnam.
void qdatc3i8(int32_t narg, std::span<const int64_t> argpos, bool usesetandeltinfo, std::span<const int32_t> argset,
              const model_tables::text_column& stelst, const model_tables::column<int64_t>& elad,
              int32_t lenstringsinstel, const model_tables::text_column& stel, std::string_view sep, bool addquo,
              bool useargeltnam, std::span<const std::string> argeltnam, std::string& chr, int32_t& lchar,
              std::string& errmes);
void qdatc3i4(int32_t narg, std::span<const int32_t> argpos, bool usesetandeltinfo, std::span<const int32_t> argset,
              const model_tables::text_column& stelst, const model_tables::column<int32_t>& elad,
              int32_t lenstringsinstel, const model_tables::text_column& stel, std::string_view sep, bool addquo,
              bool useargeltnam, std::span<const std::string> argeltnam, std::string& chr, int32_t& lchar,
              std::string& errmes);

// The named label of component cmpno of item vcno (1..numvc) of a variable or equation
// table: the item's name (its first 20 characters, trimmed) alone for no argument, else
// followed by the component label in parentheses ("x(\"fac1\",\"com3\")"). vcnam, vcnind:
// the items' names and argument counts; vcstn: their argument set numbers one item after
// the other; ssz, stelst, elad, stel: the set sizes, element statuses, first-element
// addresses and element names.
void qdcta2(int32_t vcno, int32_t cmpno, int32_t numvc, const model_tables::text_column& vcnam,
            const model_tables::column<int32_t>& vcnind, const model_tables::column<int32_t>& vcstn,
            const model_tables::column<int32_t>& ssz, const model_tables::text_column& stelst,
            const model_tables::column<int32_t>& elad, const model_tables::text_column& stel, std::string_view sep,
            bool addquo, std::string& chr, int32_t& lchar, std::string& errmes);

// The named label of one component of coefficient ("cs"), model variable ("va"), kept
// variable ("vb": the model's variables of status 'c' or 'b', in order) or condensed
// variable ("vc", the tables of kvinc1) csvcno: the name, then "(" label ")" for one argument or
// the label for more. The component is cmpno (usecmpno; cmpno 0: the argument sets' names
// instead, as qdagst gives them) or the element numbers argno (the first N used). chstr's
// size is its length; a longer label is cut to it.
void mzcvac(std::string_view csvctp, int32_t csvcno, bool usecmpno, int32_t cmpno, const std::array<int32_t, 7>& argno,
            std::string_view sep, bool addquo, std::string& chstr, int32_t& lchstr, std::string& errmes);

// "(" the names stnam of sets agsetn[start-1 .. start+narg-2] joined by the first
// character of sep (blank when empty) ")"; nothing for no argument.
void qdagst(int32_t narg, std::span<const int32_t> agsetn, int32_t start, const model_tables::text_column& stnam,
            std::string_view sep, std::string& chr, int32_t& lchar, std::string& errmes);

// Size texts. A negative acdim becomes the position of the last size that is 0 or above 1
// (0 if none); acdim 0 gives "1" and becomes 1.
void qdcxsz3(int32_t& acdim, std::span<const int32_t> sizes, std::string& chr, int32_t& lchar, std::string& errmes);
void qdcxsz2(int32_t& acdim, const std::array<int32_t, 7>& d, std::string& chr, int32_t& lchar, std::string& errmes);
void qdcxsz2i8(int32_t& acdim, std::span<const int64_t> dimarray, std::string& chr, int32_t& lchar,
               std::string& errmes);
// acdim 0 to 7; sizes beyond acdim count as 1.
void qdcxsz(int32_t acdim, const std::array<int32_t, 7>& d, std::string& chr, int32_t& lchar, std::string& errmes);

// Set-and-element labels of actdim arguments (set numbers stn, element numbers eln: 0 the
// whole set, negative a placeholder, positive an element), from the set table's names
// and statuses and the element tables; qdses3 and qdses2 with the addresses stadd,
// qdses3i8 with eladi8. actdim 0 gives a blank label of length 1.
void qdses3(int32_t actdim, std::string_view sep, std::span<const int32_t> stn, std::span<const int32_t> eln,
            std::string& sech, int32_t& lsech, std::string& errmes);
void qdses3i8(int32_t actdim, std::string_view sep, std::span<const int32_t> stn, std::span<const int64_t> eln,
              std::string& sech, int32_t& lsech, std::string& errmes);
void qdses2(int32_t actdim, std::string_view sep, const std::array<int32_t, 7>& stn, const std::array<int32_t, 7>& eln,
            std::string& sech, int32_t& lsech, std::string& errmes);

// An element given as short:::long, short::long (the long name keeps one colon:
// AGR::Farming gives AGR:Farming) or a name alone (short: its first 12 characters, long:
// all of it); shortname is 12 characters, longname 40, both blank-padded.
void kvhlngelt(std::string_view text, std::string& shortname, std::string& longname);

}  // namespace set_labels
