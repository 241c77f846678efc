// Whole text files copied into header-array and 4b files and back.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/qd_header_interface.h"
#include "header_array/har_files.h"
#include "header_array/read_header_methods.h"
#include "header_array/text_copies.h"

using testing::HasSubstr;

namespace {

// Copies whole text files with qddt4b, whose first argument picks the source and the target, and
// compares what comes back with the input. One test goes from text to a header-array file and
// back; another goes from text through a 4b file, a direct-access file and a second 4b file to
// text again. Each step reads what the one before wrote, so units are rewound, or closed and
// opened again, in between. The copies report through headfd and totlin, which the calls of a test
// share.
constexpr int32_t txt = 70;
constexpr int32_t bin = 71;
constexpr int32_t har = 72;
constexpr int32_t dacc = 73;

class TextCopies : public HarTest {
 protected:
  // recl only matters for direct access, where it gives the record length; the sequential opens
  // leave it at 0.
  void open_unit(int32_t u, const char* name, const char* form, const char* status, const char* access = "sequential",
                 int32_t recl = 0) {
    unit_io::open_options o;
    o.status = status;
    o.form = form;
    o.access = access;
    o.recl = recl;
    std::string msg;
    ASSERT_EQ(unit_io::open(u, path(name), o, msg), 0) << msg;
  }
  bool headfd = false;
  int32_t totlin = 0;
};

TEST_F(TextCopies, TextThroughHeaderArrayAndBack) {
  put(path("in.txt"), std::string(10, 'a') + "\n\n" + std::string(25, 'c') + "\n");
  open_unit(txt, "in.txt", "formatted", "old");
  new_har(har, "c.har");
  qddt4b("ttoha", txt, har, 0, "CMDF", headfd, totlin, errmes);
  EXPECT_EQ(totlin, 3);
  std::optional<std::vector<int32_t>> dims;
  std::string lname(40, ' ');
  int32_t clen = 0;
  // The pointers in info lead to the locals above, so these must outlive the call that fills them.
  qd_header_interface::header_info_out info;
  info.lname = &lname;
  info.c_len = &clen;
  qd_header_interface::get_header_info(har, m_str::str("CMDF"), std::nullopt, info);
  // The longest of the three lines, of 10, 0 and 25 characters, sets the length of the elements.
  EXPECT_EQ(clen, 25);
  EXPECT_EQ(fixed_field::rtrim(lname), "Lines of the Command file");
  // Closing the unit, dropping its index and building a new one from a stream open make the copy
  // back depend on what is on disk, not on what the writer left in memory.
  unit_io::close(har, false);
  har_files::remove_har_file_index(har);
  open_stream(har, "c.har", false);
  read_header_methods::create_har_file_index(har);

  open_unit(txt + 5, "out.txt", "formatted", "replace");
  qddt4b("hatot", txt + 5, har, 0, "CMDF", headfd, totlin, errmes);
  unit_io::close(txt + 5, false);
  // The empty line comes back as a line of one blank; the other two lose the blanks that filled
  // them up to 25.
  EXPECT_EQ(get(path("out.txt")), std::string(10, 'a') + "\n \n" + std::string(25, 'c') + "\n");
  // An absent header copies nothing.
  totlin = -5;
  // The mark of -5 stays, so an absent header leaves the line count alone as well as copying
  // nothing.
  qddt4b("hatot", txt + 5, har, 0, "NONE", headfd, totlin, errmes);
  EXPECT_EQ(totlin, -5);
}

TEST_F(TextCopies, FourByteFormsAndDirectAccess) {
  put(path("in.txt"), "first\n" + std::string(600, 'x') + "\nlast  \n");
  open_unit(txt, "in.txt", "formatted", "old");
  open_unit(bin, "c.4b", "unformatted", "replace");
  qddt4b("tto4b", txt, bin, 0, "ABCD", headfd, totlin, errmes);
  EXPECT_EQ(totlin, 3);
  const std::string b = [&] {
    unit_io::flush(bin);
    return get(path("c.4b"));
  }();
  EXPECT_EQ(har_bytes::get_i32(b, 0), 4);
  EXPECT_EQ(b.substr(4, 4), "ABCD");
  // The name record takes 12 bytes; behind it come a 4-byte record length and one integer, which
  // puts the line count at 12 + 8 and the longest length at 12 + 12.
  EXPECT_EQ(har_bytes::get_i32(b, 12 + 8), 3);    // lines
  EXPECT_EQ(har_bytes::get_i32(b, 12 + 12), 512);  // the long line cut at 512
  // Back to a direct-access file of 512-character records.
  unit_io::rewind(bin);
  open_unit(dacc, "d.dat", "formatted", "replace", "direct", 512);
  qddt4b("4btod", dacc, bin, 512, "ABCD", headfd, totlin, errmes);
  EXPECT_TRUE(headfd);
  EXPECT_EQ(totlin, 3);
  // And from there to a second 4b file and to text.
  open_unit(bin + 5, "d.4b", "unformatted", "replace");
  qddt4b("dto4b", dacc, bin + 5, 512, "WXYZ", headfd, totlin, errmes);
  open_unit(txt + 5, "out.txt", "formatted", "replace");
  // The copy above left the unit at the end of what it wrote, so the file is read from its start.
  unit_io::rewind(bin + 5);
  qddt4b("4btot", txt + 5, bin + 5, 0, "WXYZ", headfd, totlin, errmes);
  unit_io::close(txt + 5, false);
  // Blanks at the end of a line do not survive: "last  " returns as "last". The long line stays at
  // the 512 characters kept by the first copy.
  EXPECT_EQ(get(path("out.txt")), "first\n" + std::string(512, 'x') + "\nlast\n");
  // A name that is absent.
  qddt4b("4btot", txt + 5, bin + 5, 0, "NONE", headfd, totlin, errmes);
  EXPECT_FALSE(headfd);

  // An empty text gives the name and count records only.
  put(path("empty.txt"), "");
  // txt + 6 is 76, the same number as bin + 5, so the work on d.4b must be finished before this
  // open.
  open_unit(txt + 6, "empty.txt", "formatted", "old");
  open_unit(bin + 6, "e.4b", "unformatted", "replace");
  qddt4b("tto4b", txt + 6, bin + 6, 0, "EMPT", headfd, totlin, errmes);
  unit_io::flush(bin + 6);
  const std::string e = get(path("e.4b"));
  // The name record takes 12 bytes and the count record 8 + 12 = 20, so no line data follows. The
  // length is given as 1 even though there are no lines.
  EXPECT_EQ(e.size(), 12u + 20u);
  EXPECT_EQ(har_bytes::get_i32(e, 12 + 8), 0);
  EXPECT_EQ(har_bytes::get_i32(e, 12 + 12), 1);
}

TEST_F(TextCopies, ArgumentChecks) {
  // No unit is opened in this test, so the arguments have to be refused before a file is touched.
  // The action must match in case, the header name needs four characters, and 513 is one more than
  // the line length of 512 used above.
  std::string o = expect_stop([&] { qddt4b("TTOHA", txt, har, 0, "CMDF", headfd, totlin, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected ACTION: TTOHA"));
  o = expect_stop([&] { qddt4b("ttoha", txt, har, 0, "CMD", headfd, totlin, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-HEADER problem"));
  o = expect_stop([&] { qddt4b("dto4b", txt, har, 513, "CMDF", headfd, totlin, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-MMLINE is too small"));
}

}  // namespace
