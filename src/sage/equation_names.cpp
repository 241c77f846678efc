#include "sage/equation_names.h"

#include <vector>

#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "variables/one_variable.h"
#include "variables/variable_list.h"

namespace sage_equations {

void qdeqn1(int32_t eqnum, std::string& name, int32_t& lchar, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  // The equations as a list of named arrays over their argument sets, so that an
  // individual equation is labelled as a variable component is.
  std::vector<std::string> names;
  std::vector<int32_t> sizes, nind, sets;
  for (int32_t k = 1; k <= tables.numeq; ++k) {
    names.push_back(tables.eqnam(k));
    nind.push_back(tables.eqnind(k));
    int64_t size = 1;
    for (int32_t a = 0; a < tables.eqnind(k); ++a) {
      const int32_t s = tables.eqstn(tables.eqstnp(k) + a);
      sets.push_back(s);
      size *= tables.ssz(s);
    }
    sizes.push_back(static_cast<int32_t>(size));
  }
  const variable_selection::variable_list equations{
      .nvar = tables.numeq, .var = names, .vectle = sizes, .vcnind = nind, .vcstn = sets, .cvclvn = {}};
  // The rows are the individual equations of the condensed system: an equation used to
  // backsolve a variable has none.
  int64_t first = 1;
  for (int32_t k = 1; k <= tables.numeq; ++k) {
    if (tables.eqstat(k)[0] != 'c') continue;
    const int64_t next = first + sizes[static_cast<size_t>(k - 1)];
    if (eqnum >= first && eqnum < next) {
      const std::string label =
          one_variable::component_label(equations, k, static_cast<int32_t>(eqnum - first + 1), errmes);
      lchar = static_cast<int32_t>(label.size());
      name = label;
      name.resize(128, ' ');
      return;
    }
    first = next;
  }
  stops::stop(stops::routine{"QDEQN1"}, errmes, "E-Unexpected EQNUM", stops::error_class::program);
}

}  // namespace sage_equations
