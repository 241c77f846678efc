// TRANSFER statements: headers copied from the input version of a header-array data file
// to its updated or new version.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Carries out TRANSFER statement group igno. caller: "mz" the statement sequence of the
// model, "kv" the extra actions (not used otherwise); doud: this pass produces updated
// data. Fails through the central error stop.
void mztrhd(std::string_view caller, int32_t igno, bool doud, std::string& errmes);
