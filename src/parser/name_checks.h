// The set and coefficient name checks of the statement parsers (wnsmst, wnsmcv) and the
// POSTSIM statement (wnsps).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/table_columns.h"
#include "parser/parser_state.h"

// Looks the name token up among the sets stnam(1..numst). Found: setno its number, and
// when currentpostsim is 'n' a postsim set is a semantic error (setno kept). Not found: a
// semantic error " Unknown set." and setno 0. With adinsk the result (-1 when not found)
// goes into stnisk(tpinsk) (1-based). currentpostsim other than 'y'/'n' stops.
// Returns its status in errmes.
void wnsmst(std::string_view token, int32_t sttok, int32_t mmnst, int32_t numst, const model_tables::text_column& stnam,
            bool adinsk, int32_t mminsk, int32_t tpinsk, std::span<int32_t> stnisk, int32_t rdlno, int32_t infun,
            char currentpostsim, int32_t& setno, const wnsdec::cmf_args& cm, std::string& errmes);
// Looks name up among the coefficients, then the variables: which 'c', 'v' or blank, its
// number (0 when neither), and for a coefficient its postsim flag (else blank). Reports
// nothing.
void wnsmcv(std::string_view name, bool& found, char& which, int32_t& pos, int32_t mmncs, int32_t numcs,
            const model_tables::text_column& csnam, int32_t mmnvc, int32_t numvc, const model_tables::text_column& vcnam,
            char& postsimch, std::string& errmes);

// The POSTSIM statement "( BEGIN|END ) ;" after the keyword: BEGIN switches the default
// postsim flag to 'y', END to 'n', as soon as the word is read. eof: the text ended first.
// Returns its status in errmes.
void wnsps(bool& eof, const wnsdec::cmf_args& cm, std::string& errmes);
