// Model-table columns of variables, equations, updates and submatrices.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logical.h"
#include "core/table_columns.h"

// One submatrix of the equations matrix: the block of a variable in an equation.
struct tpsminfo {
  int32_t vcno = 0, eqno = 0;
};
// One of the most expensive submatrices kept for the timing report.
struct tpsmtopcpuinfo {
  int32_t vcno = 0, eqno = 0;
  float cputime = 0.0f;
};

struct simulation_tables {
  // Variables: count numvc, capacity mmnvc.
  int32_t numvc = 0, mmnvc = 0;
  model_tables::text_column vcnam{15};
  model_tables::text_column vcstat{1};          // 'c' 'b' 'B' 's' 'o'
  model_tables::column<int32_t> vcnind;         // mmnvc + 1 entries
  model_tables::column<int32_t> vcstnp;
  model_tables::column<int32_t> vcstn;          // joined list, capacity dvcstn, used nvcstn
  int32_t dvcstn = 0, nvcstn = 0;
  model_tables::text_column vctp{1};            // 'p' percentage change, 'c' change
  model_tables::text_column vcvpqtype{1};       // 'v' 'p' 'q' 'u'
  model_tables::text_column vclb{80};
  model_tables::column<int32_t> vclev;
  model_tables::text_column vclevc{16};
  model_tables::text_column vchasios{1};
  model_tables::column<int32_t> ncsmvc;
  model_tables::column<int32_t> vcbseq;
  model_tables::text_column vcpgch{1};
  model_tables::column<int32_t> vcwkst;         // mmnvc + 1 entries
  model_tables::column2<int32_t> vcdim{7};      // (k, v), k = 1..7
  model_tables::column2<int64_t> vcmult{7};     // (k, v), strides
  model_tables::column<int32_t> ncp;
  model_tables::column<int32_t> colbf;
  model_tables::text_column smnd{1};
  model_tables::column<float> vcbscputime;
  model_tables::column<int32_t> vclsbn, vcbsor;  // parser only
  model_tables::column<model_tables::logical> vcsm;  // parser only
  // Related lists of the variable side (allocated by the simulation set-up).
  model_tables::column<int32_t> csmvc;          // capacity dcsmvc, used tcsmvc
  int32_t dcsmvc = 0, tcsmvc = 0;
  model_tables::column<int32_t> vcoccinfo, vcoccsinfo;  // capacity dimvcoccinfo, used topvcoccinfo
  int32_t dimvcoccinfo = 0, topvcoccinfo = 0;

  // Equations: count numeq, capacity mmneq.
  int32_t numeq = 0, mmneq = 0;
  model_tables::text_column eqnam{20};
  model_tables::text_column eqlb{80};
  model_tables::text_column eqstat{1};
  model_tables::column<int32_t> eqnind;
  model_tables::column<int32_t> eqstnp;
  model_tables::column<int32_t> eqstn;          // capacity deqstn (alleqs) or mmestn (wnaest)
  int32_t deqstn = 0, mmestn = 0, neqstn = 0;
  model_tables::text_column eqpgch{1};
  model_tables::column<int32_t> eqnsubmat;
  model_tables::column<int32_t> neq;
  model_tables::column<int32_t> rowbf;
  model_tables::column<int32_t> eqign;          // parser only
  model_tables::column<model_tables::logical> eqsm;
  model_tables::text_column eqorig{6};
  model_tables::column<int32_t> eqendename_lno, eqendename_cno;
  model_tables::column<int32_t> eqendformula_lno, eqendformula_cno;
  model_tables::column<int32_t> eqhomotopycsno;
  model_tables::column<int32_t> eqoccinfo;      // capacity dimeqoccinfo, used topeqoccinfo
  int32_t dimeqoccinfo = 0, topeqoccinfo = 0;
  // Condensed equations, built after the equation headers are read.
  int32_t numceq = 0;
  model_tables::text_column ceqnam{20};
  model_tables::column<float> ceqrinfo;         // numceq x numcvc, set to -1.0

  // Updates: count numud, capacity mmnud.
  int32_t numud = 0, mmnud = 0;
  model_tables::column<int32_t> udlscn;
  model_tables::text_column udtp{1};
  model_tables::column<int32_t> udncvi;
  model_tables::column<int32_t> udcvip;
  model_tables::text_column udastp{1};          // parser only
  model_tables::text_column udlscs{12};         // parser only
  model_tables::column<int32_t> udcvi;          // capacity dimudcvi (alludcvi) or mmncvu (wnacvu)
  int32_t dimudcvi = 0, mmncvu = 0;

  // Submatrices: count numsm.
  int32_t numsm = 0;
  model_tables::column<tpsminfo> sminfo;
  std::array<tpsmtopcpuinfo, 10> smtopcpuinfo{};
  int32_t minsmtopcpupos = 0;
  float minsmtopcputime = 0.0f;
  model_tables::column<int32_t> smexplength;
  model_tables::column<model_tables::logical> smhasbeendone, smusesmzcsm2w;
  std::array<int32_t, 500> smthreadgroups{};
  std::array<int32_t, 50> sizesmthreadgroups{};
  int32_t numsmthreadgroups = 0, totnumsminthreadgroups = 0;
};

namespace wnmzcom1 {

// Variables.
void allvc(int32_t n1, std::string& errmes);
void wnmzalvc(std::string_view action, int32_t desval, std::string& errmes);
void wnalvc(std::string_view action, int32_t desval, std::string& errmes);
// Equations.
void alleq(int32_t n1, std::string& errmes);
void alleqs(int32_t n1, std::string& errmes);
void wnaleq(std::string_view action, int32_t desval, std::string& errmes);
void wnaest(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// Updates.
void allud(int32_t n1, std::string& errmes);
void alludcvi(int32_t n1, std::string& errmes);
void wnalud(std::string_view action, int32_t desval, std::string& errmes);
void wnacvu(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);

// Position (64-bit, from 1) of the component ARGARRAY (1-based element numbers, only the
// first vcnind entries used) of variable THISVCNO, first argument fastest. A variable
// number outside 1..numvc or an element number outside 1..vcdim stops (15300).
void vcarrpos(int32_t thisvcno, const std::array<int32_t, 7>& argarray, int64_t& arrposition, std::string& errmes);

// Number of the submatrix of equation EQNO and variable VCNO; none stops the run
// ("FindSMNo", "E-Did not find SMNO", 15300).
void findsmno(int32_t eqno, int32_t vcno, int32_t& smno, std::string& errmes);

// Sum of udncvi(1..numud), the length of udcvi: 64-bit, a negative entry or a sum
// beyond 2147483647 stops under RNAME ("E-UDCVI too large", class 15500).
int32_t udcvi_total(std::string_view rname, std::string& errmes);

// Fills kvinc1.cvcvpqtype: the k-th variable of status 'c' gives entry k its
// vcvpqtype. The condensed variables are counted first; a count other than numcvc, or
// beyond the array's capacity, stops under RNAME ("E-KCVC/NUMCVC problem", 15300)
// before anything is written.
void derive_cvcvpqtype(std::string_view rname, std::string& errmes);

}  // namespace wnmzcom1
