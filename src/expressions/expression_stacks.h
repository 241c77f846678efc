// The expression processor's stacks (module wnstack) and function-call stacks (module
// wnkvsim), their allocators, the precedence table and the token writer onto the stacks.
//
// Every stack is 1-based; the columns of one group share one capacity and grow together.
// A top never exceeds its capacity: each push site grows the group first ('d', about
// twice the rows needed, at least the rows needed). Allocators take 'p' (first
// allocation) or 'd' (again, keeping the rows); any other word stops.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/table_columns.h"

struct wnstack_t {
  // Operator stack: the pending operators and the number of OESK records of each.
  model_tables::text_column opsk{6};
  model_tables::column<int32_t> oelsk;
  int32_t mmopsk = 0, tpopsk = 0;
  // Value stack: type letter, class ('s', 't', 'w'; blank for an open call), a record
  // kept for the handlers that ask for it, and the number of VESK records of the value.
  model_tables::text_column vtsk{1};
  model_tables::text_column ecsk{1};
  model_tables::text_column eisk{4};
  model_tables::column<int32_t> velsk;
  int32_t mmvtsk = 0, tpvtsk = 0;
  // Value-expression stack: the records of the values, bottom value first.
  model_tables::text_column vesk{4};
  int32_t mmvesk = 0, tpvesk = 0;
  // Operand-expression stack: the records that belong to pending operators.
  model_tables::text_column oesk{4};
  int32_t mmoesk = 0, tpoesk = 0;
  // Mode stack: 'a' conditional ALL, 's' conditional sum, 'e' IF, per open construct.
  model_tables::text_column mosk{1};
  int32_t mmmosk = 0, tpmosk = 0;
  // Index stack: index number and its set for each index in scope.
  model_tables::column<int32_t> innisk;
  model_tables::column<int32_t> stnisk;
  int32_t mminsk = 0;
  // Integer stack of the argument-testing mode.
  model_tables::column<int32_t> ncsk;
  int32_t mmncsk = 0, tpncsk = 0;
  // Three groups the processor does not use, kept with their allocators.
  model_tables::column<int32_t> vnsk;
  int32_t mmvnsk = 0, tpvnsk = 0;
  model_tables::text_column xvesk{4};
  int32_t mxvesk = 0, tpxves = 0;
  model_tables::column<int32_t> xlbsk;
  model_tables::column<int32_t> xlbsklgno;
  int32_t mmlbsk = 0, tplbsk = 0;
  // The class the result of a division gets.
  char divisionecskchar = 's';

  void reset() { *this = wnstack_t(); }
};

struct wnkvsim_t {
  // The function handler's open calls: name, arguments counted, merged type letter.
  model_tables::text_column fnskwnrwof{12};
  model_tables::column<int32_t> fnnaskwnrwof;
  model_tables::text_column fnvtskwnrwof{1};
  int32_t mmfskwnrwof = 0, tpfskwnrwof = 0;
  // The processor's open function names while it searches for an arithmetic error.
  model_tables::text_column fnsk{12};
  int32_t mmfsk = 0, tpfsk = 0;
  // Six groups the processor does not use, kept with their allocators.
  model_tables::text_column fnvtsk{1};
  model_tables::column<int32_t> fnrssk;
  model_tables::column<int32_t> fnlnsk;
  int32_t mmfxsk = 0, tpfxsk = 0;
  model_tables::text_column kvvtsk{1};
  model_tables::column<int32_t> kvrssk;
  model_tables::column<int32_t> kvlnsk;
  int32_t mmkvsk = 0, tpkvsk = 0;
  model_tables::text_column kvop{2};
  int32_t mmkvop = 0, kvnop = 0;
  model_tables::column<int32_t> kvint;
  int32_t mmkvin = 0, kvnint = 0;
  model_tables::text_column kvrc{20};
  int32_t mmkvrc = 0, kvnrc = 0;
  model_tables::text_column kvic{20};
  int32_t mmkvic = 0, kvnic = 0;
  // Set by the compiler's code generation only; false in this program.
  bool doingcode = false;

  void reset() { *this = wnkvsim_t(); }
};

// Which program the shared model-language code serves (module kvl1): the interpreter or a
// generated program. The checking run of the Command file's extra statements sets vantre.
struct kvl1_t {
  bool vantre = false;
  bool mzprog = true;
  void reset() { *this = kvl1_t(); }
};
namespace kvl1 {
extern kvl1_t flags;
}  // namespace kvl1

namespace wnstack {
extern wnstack_t stacks;
void wnaopk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnavtk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnavek(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnaoek(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnamok(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnaink(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnanck(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnavnk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnaxvk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnalbk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
}  // namespace wnstack

namespace wnkvsim {
extern wnkvsim_t fnstacks;
void wnafskwnrwof(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnafsk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnafxk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnagsk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnagop(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnagin(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnagrc(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
void wnagic(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
}  // namespace wnkvsim

// Precedence of an operator (6 characters, blank-filled): smaller binds tighter. An
// operator of equal value on the stack is applied first (left grouping).
int32_t wnprec(std::string_view op, std::string& errmes);

// Copies records stpos .. nxtpos-1 of a statement (rdunit 0: the array rdarr) onto OESK
// and gives them to the operator on top of the operator stack.
void wnpsop(int32_t rdunit, std::span<const std::string> rdarr, int32_t stpos, int32_t nxtpos,
            std::string& errmes);

// Writes one token at stpos. unit != 0: that direct-access unit. In memory by dname:
// "MMVESK" and "MMOESK" write onto VESK or OESK, growing it first (dim follows the
// capacity); "MMREC" into array, which must have room; any other name is the compiler's.
// Returns its status in errmes.
void wnttk(int32_t unit, int32_t& dim, std::string_view dname, std::span<std::string> array, int32_t stpos,
           std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec, std::string& errmes);
