// Data file names of toc images are made absolute before libcdio sees them.
#include <gtest/gtest.h>

#include "toc_file.h"

namespace velmor::platform::cd {
namespace {

// One table row: a test name, a toc text passed to withAbsoluteDataFiles with the folder "/img",
// and the text expected back.
struct Rewrite {
    const char *name;
    const char *toc;
    const char *expected;
};

// Lets the test framework print a row by its name alone in failure messages.
void PrintTo(const Rewrite &rewrite, std::ostream *out) { *out << rewrite.name; }

// Rows cover names after FILE, AUDIOFILE and DATAFILE; names already absolute; the keyword inside
// quoted text, inside a longer word or in a // comment, all left alone; a keyword with no name
// after it; and a name missing its closing quote, which still gets the folder.
const Rewrite kRewrites[] = {
    {"file", "FILE \"a.bin\" 0\n", "FILE \"/img/a.bin\" 0\n"},
    {"audio_and_data_files", "AUDIOFILE \"a.wav\" 0\nDATAFILE  \"d.bin\"\n",
     "AUDIOFILE \"/img/a.wav\" 0\nDATAFILE  \"/img/d.bin\"\n"},
    {"absolute_name_kept", "FILE \"/abs/a.bin\" 0\n", "FILE \"/abs/a.bin\" 0\n"},
    {"keyword_inside_text_kept", "TITLE \"FILE \\\"x\\\"\"\nFILE \"a.bin\"\n",
     "TITLE \"FILE \\\"x\\\"\"\nFILE \"/img/a.bin\"\n"},
    {"keyword_inside_word_kept", "MYFILE \"a.bin\"\nFILES \"b\"\n", "MYFILE \"a.bin\"\nFILES \"b\"\n"},
    {"comment_kept", "// FILE \"a.bin\"\nFILE \"b.bin\"\n", "// FILE \"a.bin\"\nFILE \"/img/b.bin\"\n"},
    {"keyword_at_end", "FILE", "FILE"},
    {"unterminated", "FILE \"a.bin", "FILE \"/img/a.bin"},
};

class TocRewrite : public testing::TestWithParam<Rewrite> {};

TEST_P(TocRewrite, MakesDataFileNamesAbsolute) {
    EXPECT_EQ(withAbsoluteDataFiles(GetParam().toc, "/img"), GetParam().expected);
}

// Each row's name becomes the test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Table, TocRewrite, testing::ValuesIn(kRewrites),
                         [](const auto &info) { return std::string(info.param.name); });

// A folder containing a double quote cannot be written into a quoted name, so the text comes back
// unchanged.
TEST(TocRewrite, FolderWithQuoteLeavesNamesAlone) {
    EXPECT_EQ(withAbsoluteDataFiles("FILE \"a.bin\"", "/we\"ird"), "FILE \"a.bin\"");
}

}  // namespace
}  // namespace velmor::platform::cd
