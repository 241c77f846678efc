// The placeholder wncnsi and the statements area's registration of its hooks.
#include "statements/wncnsi.h"

#include "core/error_handlers.h"

void wncnsi(std::string& errmes) {
  qdncal("WNCNSI", errmes);
  peret("WNCNSI");
}
