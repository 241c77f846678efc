// The header-array layer's registration in the file layer's hooks, with the forgetting of a
// closed unit's index and stream position.
#include "header_array/header_array_hooks.h"

#include "files/closing.h"
#include "files/file_open.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/new_file_close.h"
#include "header_array/read_header_methods.h"
#include "files/file_services.h"

namespace {

// A closed unit loses its index and its stream position, so that a file opened on the
// same unit later starts afresh.
void forget_unit(int32_t unit) {
  har_files::remove_har_file_index(unit);
  har_stream::forget(unit);
}

}  // namespace

void header_array_register_hooks() {
  file_services.remove_har_file_index = forget_unit;
  file_services.setishaifmaybe = setishaifmaybe;
  file_services.create_har_file_index = read_header_methods::create_har_file_index;
  file_services.clnw4bh4 = clnw4bh4;
  file_services.rcrepw = rcrepw;
}
