// Prompt and help records, SORT and the index file.
#include "prompt_help_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "fake_console.h"

namespace helpbuild {
namespace {

// Each field's bytes go least significant first: 258 = 0x102 gives 02 01 00 00, -1 gives four FF
// bytes, and the end help record 70000 = 0x11170 gives 70 11 01 00, which shows a value above 16
// bits reaching the third byte.
TEST(EncodePromptRecord, LittleEndianLayout) {
  NumbersLine n;
  n.real_min = 1.0f;      // 0x3F800000
  n.real_max = -2.5f;     // 0xC0200000
  n.int_min = -1;
  n.int_max = 258;        // 0x00000102
  n.conversion_code = 7;
  n.screen_line = 800;    // 0x00000320
  n.screen_column = 512;  // 0x00000200
  n.field_length = 8;
  n.format_code = 18;
  n.zero_option = 2;
  const std::string record =
      EncodePromptRecord("tmax(2)        -Max", n, HelpRange{5, 70000});
  std::string want = Line80("tmax(2)        -Max");
  // The 48 number bytes follow the record's field order: the two floats, then ten integers, with
  // the help range between the format code and the zero option.
  const unsigned char numbers[] = {
      0x00, 0x00, 0x80, 0x3F,  0x00, 0x00, 0x20, 0xC0,  // reals
      0xFF, 0xFF, 0xFF, 0xFF,  0x02, 0x01, 0x00, 0x00,  // integer min, max
      0x07, 0x00, 0x00, 0x00,  0x20, 0x03, 0x00, 0x00,  // conversion, line
      0x00, 0x02, 0x00, 0x00,  0x08, 0x00, 0x00, 0x00,  // column, length
      0x12, 0x00, 0x00, 0x00,  0x05, 0x00, 0x00, 0x00,  // format, first help
      0x70, 0x11, 0x01, 0x00,  0x02, 0x00, 0x00, 0x00,  // end help, zero option
  };
  want.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  // 80 + 48 + 400 = 528 bytes, the full prompt record.
  want.append(400, '\0');
  EXPECT_EQ(want, record);
}

TEST(EncodeHelpRecord, TextThenZeros) {
  // A help record is 320 bytes: the 80-character line as given, then 240 zero bytes.
  const std::string record = EncodeHelpRecord(Line80("Help text"));
  ASSERT_EQ(320u, record.size());
  EXPECT_EQ(Line80("Help text"), record.substr(0, 80));
  EXPECT_EQ(std::string(240, '\0'), record.substr(80));
}

// The entry keeps 15 characters and a blank, and the record keeps those 15 and then the pointer
// right-aligned in 6 columns, 21 bytes in all; a six-digit pointer such as 100000 fills all six
// columns and joins the name with no blank.
TEST(IndexRecords, NamePointerAndClosing) {
  EXPECT_EQ("TMAX(1)  -x         7",
            EncodeIndexRecord(MakeIndexEntry(Line80("TMAX(1)  -x"), 7)));
  EXPECT_EQ("ABCDEFGHIJKLMNO ", MakeIndexEntry(Line80("ABCDEFGHIJKLMNOPQ"), 1).name);
  EXPECT_EQ("ABCDEFGHIJKLMNO100000",
            EncodeIndexRecord(MakeIndexEntry(Line80("ABCDEFGHIJKLMNOPQ"), 100000)));
  EXPECT_EQ("ZZZZZZZZZZZZZZZ     1", ClosingIndexRecord());
}

class SortTest : public ::testing::Test {
 protected:
  SortTest() : screen(console, fields) {
    screen.window() = ScreenWindow{0, 24, 0, 79};
    screen.SCREEN();
  }
  // Pointers are the entries' 1-based places before the sort, so the pointers read after SORT show
  // where each entry came from.
  static std::vector<IndexEntry> Entries(const std::vector<std::string>& names) {
    std::vector<IndexEntry> index;
    for (const std::string& name : names) {
      index.push_back(MakeIndexEntry(Line80(name), index.size() + 1));
    }
    return index;
  }
  static std::vector<int32_t> Pointers(const std::vector<IndexEntry>& index) {
    std::vector<int32_t> pointers;
    for (const IndexEntry& e : index) pointers.push_back(e.pointer);
    return pointers;
  }
  FakeConsole console;
  FieldArray fields;
  Screen screen;
};

// Trace with n = 4: gap 2 swaps B and the A at place 2 (A, A, B, X = 3, 2, 1, 4); the repeat pass
// and gap 1 find nothing out of order, and equal names never swap, so the two A's end as 3, 2 and
// not in their input order.
TEST_F(SortTest, EqualNamesComeOutInTheGapOrder) {
  std::vector<IndexEntry> index = Entries({"B", "A", "A", "X"});
  SORT(index, 4, screen);
  EXPECT_EQ(std::vector<int32_t>({3, 2, 1, 4}), Pointers(index));
}

// Names are blank-padded, so "a" sorts before "a b" at the third byte, a blank against b; capital
// Z sorts before small letters; and the byte above 127, read unsigned, sorts after all of them,
// where a signed char would put it first.
TEST_F(SortTest, UnsignedByteOrder) {
  std::vector<IndexEntry> index = Entries({"\xE9t\xE9", "zeta", "Zeta", "a b", "a"});
  SORT(index, 5, screen);
  EXPECT_EQ(std::vector<int32_t>({3, 5, 4, 2, 1}), Pointers(index));
}

// With n = 3 only C, B, A are sorted; entry 4, whose name would sort first, stays last and
// untouched.
TEST_F(SortTest, OnlyTheFirstNEntries) {
  std::vector<IndexEntry> index = Entries({"C", "B", "A", "0"});
  SORT(index, 3, screen);
  EXPECT_EQ(std::vector<int32_t>({3, 2, 1, 4}), Pointers(index));
}

// n = 5 gives gaps 5 / 2 = 2 and then 1; each gap writes "SORTING..." and then " Sorting Index
// File..." with the gap in 12 columns, so the gap-2 line must directly follow a SORTING... write.
TEST_F(SortTest, ProgressRows) {
  std::vector<IndexEntry> index = Entries({"B", "A", "D", "C", "E"});
  SORT(index, 5, screen);
  // Gaps 2 and 1; the rows show the last one, then the end rows.
  EXPECT_EQ("", console.TrimmedRow(21));
  EXPECT_EQ("Sorted.....", console.TrimmedRow(22));
  EXPECT_EQ(Screen::Attribute(0, 15), console.AttributeAt(22, 80));
  const std::vector<std::string>& writes = console.writes();
  const std::string gap2 = Line80(" Sorting Index File...           2");
  const std::string gap1 = Line80(" Sorting Index File...           1");
  auto at = [&writes](const std::string& text) {
    return std::find(writes.begin(), writes.end(), text) - writes.begin();
  };
  // at() returns writes.size() for a text never written, so these asserts also require both gap
  // lines to be written.
  ASSERT_LT(at(gap2), at(gap1));
  ASSERT_LT(at(gap1), static_cast<long>(writes.size()));
  EXPECT_EQ(Line80("SORTING..."), writes[at(gap2) - 1]);
}

// With n of 0 or 1 the first gap, n / 2, is 0, so no pass runs and only the two closing rows are
// written.
TEST_F(SortTest, NoSortingRowsForOneOrNoEntry) {
  for (int32_t n : {0, 1}) {
    FakeConsole quiet;
    FieldArray f;
    Screen s(quiet, f);
    s.window() = ScreenWindow{0, 24, 0, 79};
    s.SCREEN();
    std::vector<IndexEntry> index = Entries({"A"});
    SORT(index, n, s);
    ASSERT_EQ(2u, quiet.writes().size()) << n;
    EXPECT_EQ(Line80(""), quiet.writes()[0]) << n;
    EXPECT_EQ(Line80("Sorted....."), quiet.writes()[1]) << n;
  }
}

// 3000 names drawn from 500 values give many equal names; the test checks that each pointer still
// leads back to its own name and that the names never decrease.
TEST_F(SortTest, ManyNamesEndSortedWithTheirPointers) {
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "N";
    name += std::to_string(random() % 500);
    names.push_back(name);
  }
  std::vector<IndexEntry> index = Entries(names);
  SORT(index, static_cast<int32_t>(index.size()), screen);
  for (size_t i = 0; i < index.size(); ++i) {
    EXPECT_EQ(MakeIndexEntry(Line80(names[index[i].pointer - 1]), 0).name,
              index[i].name);
    if (i > 0) {
      EXPECT_LE(index[i - 1].name, index[i].name);
    }
  }
}

// The gap passes done literally on the names: the order SORT must give,
// equal names included.
std::vector<int32_t> GapPassOrder(std::vector<IndexEntry> index) {
  // The passes compare the blank-padded names with std::string's operator>; these names are ASCII,
  // so it agrees with SORT's unsigned byte order.
  const size_t n = index.size();
  for (size_t gap = n / 2; gap > 0; gap /= 2) {
    bool swapped;
    do {
      swapped = false;
      for (size_t i = 0; i + gap < n; ++i) {
        if (index[i].name > index[i + gap].name) {
          std::swap(index[i], index[i + gap]);
          swapped = true;
        }
      }
    } while (swapped);
  }
  std::vector<int32_t> pointers;
  for (const IndexEntry& e : index) pointers.push_back(e.pointer);
  return pointers;
}

// The all-distinct case takes SORT's branch that skips the passes after std::sort, the others run
// the passes on keys; both must give exactly the literal passes' order.
TEST_F(SortTest, SameOrderAsTheGapPassesWithAndWithoutEqualNames) {
  struct Case {
    const char* what;
    int count;
    unsigned values;  // names drawn from this many values; 0: all distinct
  };
  const Case kCases[] = {{"many equal names", 3000, 300},
                         {"a few equal names", 3000, 2900},
                         {"all distinct", 3000, 0},
                         {"two entries, equal", 2, 1}};
  std::mt19937 random(11);
  for (const Case& c : kCases) {
    std::vector<std::string> names;
    for (int i = 0; i < c.count; ++i) {
      // For the all-distinct case v is the entry's own place, shuffled below; otherwise random
      // values repeat and give equal names.
      const unsigned v = c.values == 0 ? static_cast<unsigned>(i) : random() % c.values;
      std::string name = "N";
      name += std::to_string(v * 7919u % 100003u);
      names.push_back(name);
    }
    if (c.values == 0) std::shuffle(names.begin(), names.end(), random);
    std::vector<IndexEntry> index = Entries(names);
    const std::vector<int32_t> want = GapPassOrder(index);
    SORT(index, static_cast<int32_t>(index.size()), screen);
    EXPECT_EQ(want, Pointers(index)) << c.what;
  }
}

class IndexFileTest : public ::testing::Test {
 protected:
  // The file name carries the run's random seed, and the file is removed before and after each
  // test so each one starts with no file.
  IndexFileTest()
      : path(std::filesystem::temp_directory_path() /
             ("index_test_" + std::to_string(::testing::UnitTest::GetInstance()
                                                  ->random_seed()) +
              ".ind")) {
    std::filesystem::remove(path);
  }
  ~IndexFileTest() override { std::filesystem::remove(path); }
  std::string Contents() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path path;
};

// WriteIndex with n = 0 writes only the closing record as record 1; records 2 to 4 of the earlier
// run stay in the file, and nothing shortens it.
TEST_F(IndexFileTest, ShorterRunKeepsTheOlderRecordsAfterItsClosingRecord) {
  const std::vector<IndexEntry> three = {MakeIndexEntry(Line80("A"), 2),
                                         MakeIndexEntry(Line80("B"), 3),
                                         MakeIndexEntry(Line80("C"), 1)};
  {
    RecordFile file;
    file.Open(path.string(), kIndexRecordBytes, 26);
    WriteIndex(file, three, 3);
    file.Close();
  }
  // Three records and the closing one, 21 bytes each: "A", 14 blanks, then pointer 2 in six
  // columns.
  EXPECT_EQ(
      "A                   2B                   3C                   1"
      "ZZZZZZZZZZZZZZZ     1",
      Contents());
  {
    RecordFile file;
    file.Open(path.string(), kIndexRecordBytes, 26);
    WriteIndex(file, {}, 0);
    file.Close();
  }
  EXPECT_EQ(
      "ZZZZZZZZZZZZZZZ     1B                   3C                   1"
      "ZZZZZZZZZZZZZZZ     1",
      Contents());
}

}  // namespace
}  // namespace helpbuild
