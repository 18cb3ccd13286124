// The linear peak selection against the plain quadratic loop.
#include "peak_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "failure_report.h"
#include "file_system.h"
#include "peak_run.h"
#include "peak_tables.h"
#include "test_tool_process.h"

namespace tabletools {
namespace {

using Row = std::array<float, kRowValues>;
using Table = std::vector<Row>;
using Tables = std::array<Table, 12>;  // index 0 is table 1, index 11 the base

// The selection written as the plain loop over every pair of rows: for each
// table from 11 down to 1, each base row, each row of the table in order,
// copy values 3 to 62 when the keys are equal and the base peak is smaller.
Table QuadraticSelection(const Tables& tables) {
  Table base = tables[11];
  for (int k = 11; k >= 1; --k) {
    for (Row& b : base) {
      for (const Row& r : tables[k - 1]) {
        if (b[0] == r[0] && b[1] == r[1] && b[2] < r[2]) {
          std::copy(r.begin() + 2, r.end(), b.begin() + 2);
        }
      }
    }
  }
  return base;
}

Table LinearSelection(const Tables& tables) {
  RowStore base;
  for (const Row& r : tables[11]) std::memcpy(base.Append(), r.data(), sizeof r);
  PeakSelector selector(&base);
  for (int k = 11; k >= 1; --k) {
    for (const Row& r : tables[k - 1]) selector.Offer(r.data());
  }
  selector.Apply();
  Table out(base.size());
  for (size_t i = 0; i < base.size(); ++i) std::memcpy(out[i].data(), base.Row(i), sizeof(Row));
  return out;
}

std::string MaxFile(const Table& rows) {
  std::string text;
  char line[kMaxRowWidth + 2];
  for (const Row& r : rows) {
    FormatMaxRow(r.data(), line);
    text.append(line, sizeof line);
  }
  return text;
}

// A row whose values 4 to 62 say where it came from, so that the output
// shows which row won.
Row MakeRow(float key1, float key2, float peak, int table, int index) {
  Row r;
  r[0] = key1;
  r[1] = key2;
  r[2] = peak;
  for (int m = 3; m < kRowValues; ++m) r[m] = static_cast<float>(table * 1000 + index + m);
  return r;
}

TEST(PeakSelectorTest, NamedCases) {
  struct Case {
    const char* name;
    Tables tables;
    std::vector<float> want_peaks;   // value 3 of each base row
    std::vector<float> want_source;  // value 4 of each base row
  };
  const Case kCases[] = {
      {"tie with the base row: the base keeps its values",
       {{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {MakeRow(1, 2, 5, 11, 0)}, {MakeRow(1, 2, 5, 12, 0)}}},
       {5},
       {12003}},
      {"tie between table 11 row 4 and table 2 row 1: table 11 wins",
       {{{},
         {MakeRow(1, 2, 9, 2, 1)},
         {}, {}, {}, {}, {}, {}, {}, {},
         {MakeRow(1, 2, 1, 11, 1), MakeRow(1, 2, 1, 11, 2), MakeRow(1, 2, 1, 11, 3),
          MakeRow(1, 2, 9, 11, 4)},
         {MakeRow(1, 2, 3, 12, 0)}}},
       {9},
       {11007}},
      {"two base rows with one key, each from its own peak",
       {{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {MakeRow(4, 4, 7, 11, 0)},
         {MakeRow(4, 4, 5, 12, 0), MakeRow(4, 4, 9, 12, 1)}}},
       {7, 9},
       {11003, 12004}},
      {"negative peaks, and keys 0.0 and -0.0 are one key",
       {{{MakeRow(-0.0f, 0, -3, 1, 0)}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
         {MakeRow(0, -0.0f, -5, 12, 0)}}},
       {-3},
       {1003}},
      {"a key that no base row has changes nothing",
       {{{}, {}, {MakeRow(7, 7, 100, 3, 0)}, {}, {}, {}, {}, {}, {}, {}, {},
         {MakeRow(7, 8, 1, 12, 0)}}},
       {1},
       {12003}},
  };
  for (const Case& c : kCases) {
    const Table got = LinearSelection(c.tables);
    ASSERT_EQ(c.want_peaks.size(), got.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.want_peaks[i], got[i][2]) << c.name << ", row " << i;
      EXPECT_EQ(c.want_source[i], got[i][3]) << c.name << ", row " << i;
    }
    EXPECT_EQ(MaxFile(QuadraticSelection(c.tables)), MaxFile(got)) << c.name;
  }
}

// Small tables drawn from few keys and peaks, so that keys repeat within and
// across tables, peaks tie, and NaN, -0.0 and negative values all meet.
TEST(PeakSelectorTest, SameBytesAsQuadraticLoopOnRandomTables) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float keys[] = {0.0f, -0.0f, 1.0f, 1.5f, -2.0f, nan};
  const float peaks[] = {-5.0f, -3.0f, -0.0f, 0.0f, 1.0f, 2.0f, 2.0f, 7.5f, nan, -nan};
  std::mt19937 rng(7);
  auto pick = [&rng](const auto& values) {
    return values[rng() % (sizeof values / sizeof values[0])];
  };
  for (int trial = 0; trial < 400; ++trial) {
    Tables tables;
    for (int t = 0; t < 12; ++t) {
      const int rows = static_cast<int>(rng() % 9);
      for (int i = 0; i < rows; ++i) {
        tables[t].push_back(MakeRow(pick(keys), pick(keys), pick(peaks), t + 1, i));
      }
    }
    ASSERT_EQ(MaxFile(QuadraticSelection(tables)), MaxFile(LinearSelection(tables)))
        << "trial " << trial;
  }
}

// A table's best row per key while its index grows from nothing: every key
// keeps the first row with its largest peak, through every rehash.
TEST(TablePeaksTest, KeepsFirstLargestPeakPerKeyWhileGrowing) {
  TablePeaks peaks;
  const int keys = 5000;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < keys; ++i) {
      // Peaks per key over the rounds: i % 7, then 3, then i % 7 again (a tie).
      const float peak = round == 1 ? 3.0f : static_cast<float>(i % 7);
      const float row[3] = {static_cast<float>(i), 0.5f, peak};
      peaks.Offer(row, round * keys + i, round * keys + i + 1);
    }
  }
  for (int i = 0; i < keys; ++i) {
    uint64_t key;
    const float row[2] = {static_cast<float>(i), 0.5f};
    ASSERT_TRUE(RowKey(row, &key));
    const TablePeaks::Entry* e = peaks.Find(key);
    ASSERT_NE(nullptr, e) << i;
    const int want_round = i % 7 >= 3 ? 0 : 1;  // round 0 holds 3 to 6, else round 1's 3
    EXPECT_EQ(std::max(3.0f, static_cast<float>(i % 7)), e->peak) << i;
    EXPECT_EQ(want_round * keys + i, e->offset) << i;
  }
  const float absent[2] = {-1.0f, 0.5f};
  uint64_t key;
  ASSERT_TRUE(RowKey(absent, &key));
  EXPECT_EQ(nullptr, peaks.Find(key));
}

// The twelve tables as files, read by SelectFromSources both ways, against
// the plain loop over values read field by field. Rows are drawn from few
// keys and peaks, with CR LF or LF line ends and text past column 621; now
// and then a field that is no number or out of range lands in a random table,
// so that several tables may be bad at once.
TEST(SelectFromSourcesTest, BothWaysMatchPlainLoopWithBadFields) {
  const char* keys[] = {"0", "-0", "1.00", "100", "1.5", "-2", "NaN"};
  const char* peaks[] = {"-5", "-3.00", "-0", "0", "1", "2.00", "2", "7.5", "NaN", "-nan", "1 2"};
  const char* others[] = {"", "12345", "-1.5", "1.5E3", "999999999.", "0.125", "-inf", ". 5"};
  const char* bad[] = {"abc", "1.2.3", "1,5", "1.0E+39", "*"};
  std::mt19937 rng(11);
  auto pick = [&rng](const auto& values) {
    return values[rng() % (sizeof values / sizeof values[0])];
  };
  int faults = 0;
  for (int trial = 0; trial < 150; ++trial) {
    ScratchDir dir;
    const bool spoil = trial % 3 == 0;
    // The first fault in the order tables 1 to 12, each in file order.
    std::string want_fault;
    Tables tables;
    for (int t = 0; t < 12; ++t) {
      std::string text;
      const int rows = static_cast<int>(rng() % 9);
      for (int i = 0; i < rows; ++i) {
        std::map<int, std::string> fields = {{1, pick(keys)}, {2, pick(keys)}, {3, pick(peaks)}};
        for (int m = 4; m <= kCellFields; m += 1 + static_cast<int>(rng() % 20)) {
          fields[m] = pick(others);
        }
        if (spoil && rng() % 16 == 0) fields[1 + static_cast<int>(rng() % kCellFields)] = pick(bad);
        std::string line = CellLine(fields);
        if (rng() % 4 == 0) line += "tail";
        text += line + (rng() % 2 == 0 ? "\r\n" : "\n");
        CellRow cells;
        std::memcpy(cells.text, line.data(), kCellRowWidth);
        Row row;
        for (int m = 1; m <= kCellFields; ++m) {
          const NumberRead read = ReadCellNumber(Field(cells, m));
          if (read.status != NumberStatus::kOk) {
            if (want_fault.empty()) {
              want_fault = "unit " + std::to_string(20 + t + 1) + ", file " + dir.path() + "/" +
                           std::to_string(t + 1) + ".dat, record " + std::to_string(i + 1) +
                           ", field " + std::to_string(m);
            }
            break;
          }
          row[m - 1] = read.value;
        }
        tables[t].push_back(row);
      }
      dir.Write(std::to_string(t + 1) + ".dat", text);
    }
    for (const SourceReading reading : {SourceReading::kParallel, SourceReading::kSequential}) {
      std::array<std::unique_ptr<InputFile>, 12> files;
      std::array<InputFile*, 12> sources;
      for (int t = 0; t < 12; ++t) {
        files[t] = std::make_unique<InputFile>(dir / (std::to_string(t + 1) + ".dat"), 21 + t,
                                               kLevelSerious);
        sources[t] = files[t].get();
      }
      RowStore base;
      const char* way = reading == SourceReading::kParallel ? "parallel" : "sequential";
      try {
        SelectFromSources(sources, &base, reading);
        ASSERT_EQ("", want_fault) << "trial " << trial << ", " << way;
      } catch (const FailureReport& r) {
        // Where the report points: unit, file, record and field.
        std::string got = r.message.substr(r.message.find("unit "));
        if (r.level == kLevelWarning) {
          const std::string& at = r.details[0];  // "Record <n>, column <c>:"
          const int column = std::stoi(at.substr(at.find("column ") + 7));
          int field = 1;
          while (field < kCellFields && FieldOffset(field + 1) < column) ++field;
          got += ", record " + at.substr(7, at.find(',') - 7) + ", field " + std::to_string(field);
        }
        ASSERT_EQ(want_fault, got) << "trial " << trial << ", " << way;
        ++faults;
        continue;
      }
      Table got(base.size());
      for (size_t i = 0; i < base.size(); ++i) {
        std::memcpy(got[i].data(), base.Row(i), sizeof(Row));
      }
      ASSERT_EQ(MaxFile(QuadraticSelection(tables)), MaxFile(got)) << "trial " << trial << ", " << way;
    }
  }
  EXPECT_GT(faults, 20);  // the bad fields did land
}

// Checking a field without reading it agrees with the general reader,
// wherever a sign stands.
TEST(CheckRowValuesTest, SignsAsGeneralReader) {
  const char* kFields[] = {"-5",    "5-",   "- 5",  "+.5",   "5.-",  "-",    "--5",  "5-2",
                           ".-5",   "-5.5", "5 -",  "-.",    "+ 1 2", "1+",   "-1.2.3", " -12345678"};
  for (const char* text : kFields) {
    const CellRow row = [&] {
      CellRow r;
      const std::string line = CellLine({{40, text}});
      std::memcpy(r.text, line.data(), kCellRowWidth);
      r.length = kCellRowWidth;
      return r;
    }();
    RowClasses classes;
    ClassifyRow(row, &classes);
    const FieldStop stop = CheckRowValues(row, classes, 4, kCellFields);
    const NumberStatus want = ReadCellNumber(Field(row, 40)).status;
    EXPECT_EQ(want == NumberStatus::kOk ? 0 : 40, stop.field) << '"' << text << '"';
  }
}

// The fast reading of fields made of digits, blanks and a point gives the
// same float as the general reader, bit for bit.
TEST(ReadRowValuesTest, PlainFieldsAsGeneralReader) {
  std::mt19937 rng(5);
  const char alphabet[] = "0123456789 .9 5 0";
  for (int trial = 0; trial < 2000; ++trial) {
    CellRow row;
    for (int i = 0; i < kCellRowWidth; ++i) row.text[i] = alphabet[rng() % (sizeof alphabet - 1)];
    row.length = kCellRowWidth;
    float values[kRowValues];
    const FieldStop stop = ReadRowValues(row, 1, kCellFields, values);
    for (int m = 1; m <= kCellFields; ++m) {
      const NumberRead read = ReadCellNumber(Field(row, m));
      if (read.status != NumberStatus::kOk) {
        ASSERT_EQ(m, stop.field) << std::string(Field(row, m));
        break;
      }
      ASSERT_EQ(std::bit_cast<uint32_t>(read.value), std::bit_cast<uint32_t>(values[m - 1]))
          << '"' << std::string(Field(row, m)) << '"';
    }
  }
}

}  // namespace
}  // namespace tabletools
