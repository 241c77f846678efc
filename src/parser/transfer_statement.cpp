// The TRANSFER statement into the next free row of the transfer table, and the checks that
// no two statements put the same header on the same file.
#include <string_view>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "parser/file_transfer.h"
#include "parser/lexer.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;

// These texts stand in the header column of a transfer row in place of a real header, so code that
// reads the column tests for them before it treats the text as a header. The test is on the exact
// text, blanks included.
constexpr std::string_view all_unread = " % r";
constexpr std::string_view all_unwritten = " % w";
constexpr int32_t header_length = 4;

// Headers compare without regard to letter case; the two special texts exactly.
bool same_header(std::string_view a, std::string_view b, std::string& errmes) {
  // When either side is a special text the answer is plain equality, so an UNREAD row does not
  // match a single header such as "ABCD". Other headers are compared without trailing blanks: "AB
  // " and "ab" are the same header.
  if (a == all_unread || a == all_unwritten || b == all_unread || b == all_unwritten) return a == b;
  bool same = false;
  iccheq(rtrim(a), rtrim(b), same, errmes);
  return same;
}

// Fills row numtr + 1 of the transfer table while it reads, one token per call of step, and lets
// the row count only in commit. The plain path through the states is 1, 2, 3, 4, 5, 6, 7, 20;
// UPDATED goes 6, 11, 20, and the qualifier goes 1, 8, 9 and back to 1.
class transfer_parser : statement_reports {
 public:
  transfer_parser(const wnsdec::cmf_args& cm, std::string& errmes)
      : statement_reports(cm, errmes), t_(wnmzcom1::tables), r_(t_.numtr + 1) {}

  // A statement that fails leaves its values in the uncounted row, and the next statement uses the
  // same row. Its fields are therefore reset before the first token; a file number of 0 means no
  // file.
  void run(bool& eof, int32_t& tbn) {
    t_.trhd.set(r_, "    ");
    t_.trfln1(r_) = 0;
    t_.trfln2(r_) = 0;
    t_.trifheaderexists.set(r_, "n");
    read_tokens(
        eof, [&](const wnsdec::token_t& tok) { return step(tok, tbn); },
        [&](const wnsdec::token_t& tok) { syntax(tok); }, [&] { explain(); });
  }

 private:
  bool step(const wnsdec::token_t& tok, int32_t& tbn) {
    switch (state_) {
      case 1: return header(tok);
      case 8:
        if (tok.type != 'n') return syntax(tok);
        if (!expect(tok, "IFHEADEREXISTS")) return false;
        found_ifheaderexists_ = true;
        t_.trifheaderexists.set(r_, "y");
        state_ = 9;
        return true;
      case 9:
        if (!is_op(tok, ")")) return syntax(tok);
        state_ = 1;
        return true;
      case 2: return expect_then(tok, "FROM", 3);
      case 3: return expect_then(tok, "FILE", 4);
      case 4:
        if (tok.type != 'n') return syntax(tok);
        // After an error file may return 0, yet the state still moves on, so later mistakes in the
        // same statement are reported too.
        t_.trfln1(r_) = file(tok, "old", " Old file required here.");
        state_ = 5;
        return true;
      case 5: return expect_then(tok, "TO", 6);
      case 6:
        if (is_word(tok, "FILE", errmes_)) {
          state_ = 7;
        } else if (is_word(tok, "UPDATED", errmes_)) {
          trupd_ = true;
          // The negative number marks an updated file: with old file 3 the row holds trfln1 = 3
          // and trfln2 = -3. wnswtr relies on the sign to tell such rows from transfers to a new
          // file. State 4 must have stored trfln1 first.
          t_.trfln2(r_) = -t_.trfln1(r_);
          if (t_.trhd(r_) == all_unwritten)
            semantic(tok, " \"Transfer Unwritten from File xx to Updated File\" is not allowed.\\\\n  "
                          "Use \"Transfer Unread (etc)\" instead.");
          state_ = 11;
        } else {
          return syntax(tok);
        }
        return true;
      case 7:
        if (tok.type != 'n') return syntax(tok);
        t_.trfln2(r_) = file(tok, "new", " New file required here.");
        state_ = 20;
        return true;
      case 11: return expect_then(tok, "FILE", 20);
      default:
        if (!is_op(tok, ";")) return syntax(tok);
        commit(tok, tbn);
        return false;
    }
  }

  bool header(const wnsdec::token_t& tok) {
    // The error is reported but reading goes on: UNREAD after the qualifier is still stored and
    // leads to state 2, while a second "(" falls through to the syntax error below.
    if (found_ifheaderexists_ && tok.type != 'q')
      semantic(tok, " Expecting header after qualifier (IFHEADEREXISTS).");
    if (is_word(tok, "UNREAD", errmes_) || is_word(tok, "UNWRITTEN", errmes_)) {
      t_.trhd.set(r_, is_word(tok, "UNREAD", errmes_) ? all_unread : all_unwritten);
      state_ = 2;
      return true;
    }
    if (tok.type == 'q') {
      // A header that is too long is reported and then cut, so "ABCDE" is stored as "ABCD" and the
      // rest of the statement is still read. The blank test looks at the cut text, so four blanks
      // followed by a letter give both messages.
      if (tok.ltoken > header_length) {
        semantic(tok, "");
        say(" Headers are limited to ", std::to_string(header_length), " characters.");
      }
      const std::string_view hd = std::string_view(tok.text).substr(0, header_length);
      if (rtrim(hd).empty()) semantic(tok, " A header cannot be blank.");
      t_.trhd.set(r_, hd);
      state_ = 2;
      return true;
    }
    if (is_op(tok, "(") && !found_ifheaderexists_) {
      state_ = 8;
      return true;
    }
    return syntax(tok);
  }

  // The declared logical file named by tok (0 when there is none), tested to be a
  // header-array file of type `type`.
  int32_t file(const wnsdec::token_t& tok, std::string_view type, std::string_view wrong_type) {
    bool found = false;
    int32_t f = 0;
    gicfd(tok.significant(), t_.numfl, t_.fllnam.data(), 1, t_.numfl, found, f, errmes_);
    if (!found) {
      semantic(tok, " Unknown logical file.");
      return 0;
    }
    // Both tests run, so a file with the wrong format and the wrong type gets two messages. The
    // file number is returned even then.
    if (t_.flfm(f) != "h")
      semantic(tok, std::string(" Transfer statements only apply to Header Array files.\\\\n  Logical file \"") +
                        std::string(rtrim(t_.fllnam(f))) + "\" is not a Header Array file.");
    if (t_.fltyp(f) != type) semantic(tok, wrong_type);
    return f;
  }

  // After an error nothing is counted and tbn stays 0. The clash test gets the file that is
  // written to, which for an updated file is trfln1, since trfln2 holds its negative. The test
  // must come before the count goes up: wnswtr takes the pending row from numtr + 1 and compares
  // it with rows 1 to numtr, so a row counted too early would clash with itself. qdok is read
  // again because wnswtr may have reported a clash.
  void commit(const wnsdec::token_t& tok, int32_t& tbn) {
    if (!wnsdec::state.qdok) return;
    bool notok = false;
    if (trupd_) wnswtr(t_.trfln1(r_), t_.trhd(r_), 'u', tok.sttok, notok, cm_, errmes_);
    else wnswtr(t_.trfln2(r_), t_.trhd(r_), 'w', tok.sttok, notok, cm_, errmes_);
    if (wnsdec::state.qdok) tbn = ++t_.numtr;
  }

  // The result is the reverse of syer: true means the expected word was there and the caller may
  // move to its next state.
  bool expect(const wnsdec::token_t& tok, std::string_view word) {
    bool syer = false;
    wnsxw(tok.significant(), tok.type, wnsdec::state.rdlno, tok.sttok, word, wnunits::infun, syer, cm_, errmes_);
    return !syer;
  }
  bool expect_then(const wnsdec::token_t& tok, std::string_view word, int32_t next) {
    if (!expect(tok, word)) return false;
    state_ = next;
    return true;
  }
  // A semantic error at the token; its explanation only when there is one.
  void semantic(const wnsdec::token_t& tok, std::string_view text) {
    wnsme2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    if (!text.empty()) say(text);
  }
  bool syntax(const wnsdec::token_t& tok) {
    wnsse2(wnsdec::state.rdlno, tok.sttok, cm_, errmes_);
    explain();
    return false;
  }
  // The explanation of the current state; the fixed words name what was expected.
  void explain() {
    // state_ changes only once a token has been accepted, so at an error it still stands for the
    // piece that is missing.
    switch (state_) {
      case 1:
        return say(found_ifheaderexists_
                       ? " Expecting header."
                       : " Expecting header or \"UNREAD\" or \"UNWRITTEN\" or \"(IFHEADEREXISTS)\".");
      case 2: return say(" Expecting 'FROM'.");
      case 3:
      case 11: return say(" Expecting 'FILE'.");
      case 4: return say(" Expecting logical name of file original data is on.");
      case 5: return say(" Expecting 'TO'.");
      case 6: return say(" Expecting 'FILE' or 'UPDATED'.");
      case 7: return say(" Expecting logical name of file data is to be transferred to.");
      case 8: return say(" Expecting qualifier \"IFHEADEREXISTS\".");
      case 9: return say(" Expecting ')'.");
      default: return say(" Expecting ';'.");
    }
  }

  wnmzcom1_t& t_;
  // Fixed when the parser is built; after a successful commit it equals numtr and tbn.
  const int32_t r_;
  int32_t state_ = 1;
  bool found_ifheaderexists_ = false, trupd_ = false;
};

}  // namespace

void wnstr(bool& eof, int32_t& tbn, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSTR");
  eof = false;
  tbn = 0;
  transfer_parser(cm, errmes).run(eof, tbn);
}

// Serves both TRANSFER and WRITE. With wrfltp 'w' wrflno is a new file, with 'u' an old file that
// is updated. A file number below 1 or a blank header stops the run, so callers must first rule
// out unknown files and the terminal. Clashes are reported at sttok and set notok.
void wnswtr(int32_t wrflno, std::string_view wrhead, char wrfltp, int32_t sttok, bool& notok,
            const wnsdec::cmf_args& cm, std::string& errmes) {
  static constexpr std::string_view rname = "WNSWTR";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  notok = false;
  if (wrflno < 1 || rtrim(wrhead).empty())
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected WRFLNO/WRHEAD", stops::error_class::program);
  if (wrfltp != 'w' && wrfltp != 'u')
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected WRFLTP", stops::error_class::program);
  const std::string file(rtrim(tables.fllnam(wrflno)));
  const std::string header(rtrim(wrhead));
  const auto clash = [&](std::string_view text) {
    wnsme2_explain(sttok, text, cm, errmes);
    notok = true;
  };
  // The first committed row i of 1..n for which hit(i) holds.
  const auto first = [](int32_t n, const auto& hit) {
    for (int32_t i = 1; i <= n; ++i)
      if (hit(i)) return i;
    return 0;
  };
  const bool all = wrhead == all_unread || wrhead == all_unwritten;
  if (wrfltp == 'w' && all) {
    // The source file is not a parameter; it comes from the pending row just past the counted
    // ones, which transfer_parser has filled by now.
    const int32_t source = tables.trfln1(tables.numtr + 1);
    const int32_t i = first(tables.numtr, [&](int32_t k) {
      const bool other_all = tables.trhd(k) == all_unread || tables.trhd(k) == all_unwritten;
      return other_all && tables.trfln1(k) == source && tables.trfln2(k) == wrflno;
    });
    if (i == 0) return;
    const std::string src(source >= 1 ? rtrim(tables.fllnam(source)) : std::string_view());
    if (tables.trhd(i) == wrhead) {
      clash(" A previous TRANSFER statement already does this.");
    } else {
      const bool unread = wrhead == all_unread;
      clash(std::string(" This transfers all ") + (unread ? "unread" : "unwritten") + " from file \"" + src +
            "\" to file \"" + file + "\".\\\\n A previous TRANSFER statement transfers all " +
            (unread ? "unwritten" : "unread") +
            "\\\\n  between the same files. \\\\n Together these will produce duplicate headers on the new file.");
    }
    return;
  }
  if (wrfltp == 'w') {
    // The looks at the WRITE rows and at the TRANSFER rows are independent, so one statement can
    // get both messages.
    if (first(tables.numwr, [&](int32_t k) {
          return tables.wrfln(k) >= 1 && tables.wrfln(k) == wrflno && same_header(tables.wrhd(k), wrhead, errmes);
        }))
      clash(" A previous WRITE statement writes to the\\\\n  same header \"" + header + "\" on this file '" + file +
            "'.");
    if (first(tables.numtr, [&](int32_t k) {
          return tables.trfln2(k) >= 1 && tables.trfln2(k) == wrflno && same_header(tables.trhd(k), wrhead, errmes);
        }))
      clash(" A previous TRANSFER statement writes to the\\\\n  same header \"" + header + "\" on this file '" + file +
            "'.");
    return;
  }
  // For an updated file source and target are the same, so a repeat is a row with, say, trfln1 = 3
  // and trfln2 = -3.
  if (wrhead == all_unread) {
    if (first(tables.numtr, [&](int32_t k) {
          return tables.trhd(k) == all_unread && tables.trfln1(k) == wrflno && tables.trfln2(k) == -wrflno;
        }))
      clash(" A previous TRANSFER statement already does this.");
    return;
  }
  if (wrhead == all_unwritten) return;
  // A READ from the updated file counts as a write of its header to that file, so the READ rows
  // are searched here, not the WRITE rows.
  if (first(tables.numrd, [&](int32_t k) {
        return tables.rdfln(k) >= 1 && tables.rdfln(k) == wrflno && same_header(tables.rdhd(k), wrhead, errmes);
      }))
    clash(" A previous READ statement means is a write to the\\\\n  same header \"" + header + "\" on updated file '" +
          file + "'.");
  if (first(tables.numtr, [&](int32_t k) {
        return tables.trfln2(k) < 0 && -tables.trfln2(k) == wrflno && same_header(tables.trhd(k), wrhead, errmes);
      }))
    clash(" A previous TRANSFER statement writes to the\\\\n  same header \"" + header + "\" on updated file '" + file +
          "'.");
}
