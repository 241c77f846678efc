// The set and coefficient-or-variable name look-ups of the statement parsers with the postsim flag
// read through the hooks, and the hooks themselves.
#include "parser/name_checks.h"

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "model_tables/postsim_services.h"

namespace {

// Position of name among the first `number` rows of a name column; 0 when absent.
int32_t find_name(std::string_view name, int32_t capacity, const model_tables::text_column& column, int32_t number,
                  std::string& errmes) {
  // An empty table counts as "not found" without a search.
  if (number <= 0) return 0;
  bool found = false;
  int32_t pos = 0;
  gicfd(name, capacity, column.data(), 1, number, found, pos, errmes);
  return found ? pos : 0;
}

// Without a hook the answer is 'n', so names then count as ordinary ones. The same value stands if
// a hook leaves the flag unchanged.
char postsim_flag(void (*hook)(int32_t, char&, std::string&), int32_t n, std::string& errmes) {
  char flag = 'n';
  if (hook) hook(n, flag, errmes);
  return flag;
}

}  // namespace

void wnsmst(std::string_view token, int32_t sttok, int32_t mmnst, int32_t numst, const model_tables::text_column& stnam,
            bool adinsk, int32_t /*mminsk*/, int32_t tpinsk, std::span<int32_t> stnisk, int32_t rdlno, int32_t infun,
            char currentpostsim, int32_t& setno, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSMST");
  // Turns the 1-based tpinsk into an index, so 3 gives slot 2. The slot is used only with adinsk,
  // and tpinsk must then lie between 1 and the size of stnisk.
  const auto slot = static_cast<size_t>(tpinsk - 1);
  setno = find_name(token, mmnst, stnam, numst, errmes);
  if (setno == 0) {
    // Semantic checks must be on before this routine is called, since wnsme2 stops the run
    // otherwise.
    wnsme2(rdlno, sttok, cm, errmes);
    qd_output::qd_to_out('b', infun, " Unknown set.");
    if (adinsk) stnisk[slot] = -1;
    return;
  }
  // Stored before the postsim test, so a set refused below still has its number in stnisk and
  // setno.
  if (adinsk) stnisk[slot] = setno;
  // A postsim statement may name either kind of set, so the hook is not asked.
  if (currentpostsim == 'y') return;
  if (currentpostsim != 'n') {
    errmes = "E-Unexpected value of CurrentPostsim:" + std::string(1, currentpostsim);
    termination::stop(termination::routine{"WNSMST"}, errmes, termination::error_class::program);
  }
  if (postsim_flag(postsim_services.wnsstp, setno, errmes) == 'y') {
    wnsme2(rdlno, sttok, cm, errmes);
    qd_output::qd_to_out('b', infun, " This set \"", fixed_field::rtrim(stnam(setno)),
                         "\" is a Postsim one, so is  only allowed in Postsim statements.");
  }
}

void wnsmcv(std::string_view name, bool& found, char& which, int32_t& pos, int32_t mmncs, int32_t numcs,
            const model_tables::text_column& csnam, int32_t mmnvc, int32_t numvc, const model_tables::text_column& vcnam,
            char& postsimch, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSMCV");
  postsimch = ' ';
  // Coefficients are searched first, so a name present in both tables is returned as 'c'. A
  // variable leaves postsimch blank because no flag is looked up for it.
  if ((pos = find_name(name, mmncs, csnam, numcs, errmes)) != 0) {
    which = 'c';
    found = true;
    postsimch = postsim_flag(postsim_services.wnscsp, pos, errmes);
    return;
  }
  pos = find_name(name, mmnvc, vcnam, numvc, errmes);
  found = pos != 0;
  which = found ? 'v' : ' ';
}
