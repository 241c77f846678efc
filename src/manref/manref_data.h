// The data routines of the built-in manual-reference table. They carry no logic: the
// load (qdmanref::qdimanrefs) takes the row count and the date and has the three
// columns filled, each value blank padded to its column width.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "manref/qdmanref.h"

// Number of rows of the built-in table.
void getnhelpid(int32_t& n);
// Date of the built-in table as yyyymmdd.
void gethelpdate(int32_t& d);
// Fill rows 1 .. the row count of the column (slots of 20, 12 or 70 characters); n is
// passed but the fill does not depend on it.
void setmanref_id(std::vector<std::string>& ids, int32_t n);
void setmanref_sectionno(std::vector<std::string>& secnos, int32_t n);
void setmanref_text(std::vector<std::string>& texts, int32_t n);
