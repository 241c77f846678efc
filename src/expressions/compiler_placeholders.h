// Routines of the model compiler that the shared model-language code calls but that only
// the compiler has in full (reading model text line by line, reporting errors in it,
// writing its own record arrays). This program parses only the extra statements of the
// Command file, so each reports that it should not be called here (qdncal), adds its
// error-return line and returns with errmes "E-Routine should not be called".
// wncnsi is in statements/wncnsi.h; the capacity request wnincp is in
// model_tables/capacity_requests.h.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

void wncdfa(int32_t csno, int32_t igno, bool fstasl, std::string& errmes);
void wncdsc(std::string& errmes);
// The check that an index with an offset stays within its set.
void wnsaor(int32_t setno, int32_t exsetn, int32_t offset, int32_t indno, int32_t infun, int32_t rdlno,
            int32_t sttok, int32_t mmnst, std::span<const int32_t> stiscn, std::span<const int32_t> stiecn,
            std::span<const int32_t> stisin, std::span<const int32_t> stiein, std::span<const std::string> stelst,
            std::span<const int32_t> stadd, std::span<const int32_t> stszub, std::span<const std::string> stnam,
            int32_t eltun, int32_t mmstel, std::span<const std::string> setelt, int32_t mmnin,
            std::span<const std::string> innam, std::string& errmes);
// A check of a value against a table of positions.
void wnscvi(int32_t tstval, int32_t mmntp, std::span<const int32_t> tppos, std::span<const int32_t> tpcsip,
            std::span<const int32_t> tpncsi, int32_t dcsi, std::string_view dname, std::span<const int32_t> tpcsi,
            std::string& errmes);
void wnsel(int32_t lineno, std::string_view line, std::string& errmes);
// Skipping an extended comment.
void wnsesc(bool echo, bool& eof, std::string& errmes);
// Reading the next source line.
void wnsgnl(int32_t& lstlno, bool echo, bool& eof, std::string& line, int32_t& length, std::string& errmes);
// Reading the next source token.
void wnsgnt(bool echo, std::string& type, int32_t& sttok, std::string& token, int32_t& ltoken,
            std::string& errmes);
// Searching the source for a character.
void wnsgsc(char chstr, bool echo, bool mlkahd, bool& eof, bool& chfnd, std::string& errmes);
// Reports of a semantic error, a syntax error and a third kind at a source position.
void wnsme(int32_t selno, int32_t secpos, std::string& errmes);
void wnsse(int32_t selno, int32_t secpos, std::string& errmes);
void wnssnm(int32_t selno, int32_t secpos, std::string& errmes);
// Writing a token into the compiler's other record arrays.
void wnttk9(int32_t unit, int32_t dim, std::string_view dname, std::span<std::string> array, int32_t stpos,
            std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec, std::string& errmes);
// Writing the token records of a mapping with an offset.
void wntmo(int32_t unit, int32_t dim, std::string_view dname, std::span<std::string> array, int32_t stpos,
           int32_t mapno, int32_t mapos, int32_t& nrec, std::string& errmes);
