// The one instance of the servant-run record and its reset.
#include "model_tables/mslave.h"

#include "core/state_registry.h"

namespace mslave {

bool isslave = false;
std::string thisslavefinishedfile;
std::string thisslave_masterstopfile;
std::string thisslavexsfile(512, ' '), thisslavextfile(512, ' ');

void reset_auxiliary_names_for_tests() {
  thisslavexsfile.assign(512, ' ');
  thisslavextfile.assign(512, ' ');
}

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "mslave", [] {
  isslave = false;
  thisslavefinishedfile.clear();
  thisslave_masterstopfile.clear();
  reset_auxiliary_names_for_tests();
}};
}  // namespace

}  // namespace mslave
