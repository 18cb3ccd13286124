// Field splitting, number texts, capitals and trimmed lengths.
#include "text_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace helpbuild {
namespace {

std::string Field(const std::string& text) {
  std::string out = text;
  out.resize(kFieldLength, ' ');
  return out;
}

TEST(GetcmTest, SplitsWorkStringIntoFields) {
  struct Case {
    std::string work;
    std::vector<std::string> want;  // the fields not listed are blank
  };
  const Case kCases[] = {
      {"backup yes", {"backup", "yes"}},
      {"key=value", {"key", "value"}},
      {"key value", {"key", "value"}},
      {"key   value  ", {"key", "value"}},
      // An "=" with no field open stores the field before it again.
      {"key = value", {"key", "key", "value"}},
      {"\"a b\" word", {"a b", "word"}},
      {"'a b' word", {"a b", "word"}},
      {"\"a\" = b", {"a", "a\"", "b"}},
      {"\"\" word", {"", "word"}},
      // Quoting does not end a field; the quotes stay inside it.
      {"ab\"c d\"ef g", {"ab\"c d\"ef", "g"}},
      // An unclosed quote: the field never closes and is not stored.
      {"one \"two three", {"one"}},
      // The last non-blank character in column 80: that field is lost.
      {std::string(76, ' ') + "ab x", {"ab"}},
      {std::string(79, ' ') + "x", {}},
      // Only ten fields have a place; the rest are dropped.
      {"1 2 3 4 5 6 7 8 9 10 11 12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      // Only the first 80 characters count.
      {std::string(78, ' ') + "a bc", {"a"}},
  };
  for (const Case& c : kCases) {
    FieldArray fields;
    fields.GETCM(c.work);
    for (int k = 1; k <= kFieldCount; ++k) {
      const std::string want =
          k <= static_cast<int>(c.want.size()) ? Field(c.want[k - 1]) : Field("");
      EXPECT_EQ(want, fields.field(k)) << "work \"" << c.work << "\" field " << k;
    }
  }
}

TEST(GetcmTest, BlanksEveryFieldOnEachCall) {
  FieldArray fields;
  fields.GETCM("a b c");
  fields.GETCM("d");
  EXPECT_EQ(Field("d"), fields.field(1));
  EXPECT_EQ(Field(""), fields.field(2));
  EXPECT_EQ(Field(""), fields.field(3));
}

TEST(GetcmTest, EqualsBeforeAnyFieldTakesColumnZeroAsBlank) {
  // Before the first field of the run the field start is column 0.
  FieldArray fields;
  fields.GETCM("=x y");
  EXPECT_EQ(Field(""), fields.field(1));
  EXPECT_EQ(Field("x"), fields.field(2));
  EXPECT_EQ(Field("y"), fields.field(3));
}

TEST(ChrealTest, ReadsNumberTexts) {
  struct Case {
    std::string text;
    float want;
  };
  const Case kCases[] = {
      {"12.5", 12.5f},
      {"-3.25", -3.25f},
      {"3-", -3.0f},
      {"1,234.5", 1234.5f},
      {"1.2.3", static_cast<float>(
                    static_cast<float>(3 * static_cast<double>(0.1f) +
                                       static_cast<float>(2 * static_cast<double>(0.1f))) +
                    1.0)},
      // The letter takes the first fraction position: 1 + 5 x 0.01.
      {"1.x5", static_cast<float>(static_cast<float>(5 * static_cast<double>(0.01f)) + 1.0)},
      {"+7", 7.0f},
      {"1e3", 13.0f},
      {"- 4 . 5", -4.5f},
      {"", 0.0f},
      {"abc", 0.0f},
      {"--2", -2.0f},
      // The integer part is built in single precision.
      {"16777217", 16777216.0f},
      // Only six fraction positions have a weight.
      {"0.1234567", static_cast<float>(0.123456)},
      {"   12   ", 12.0f},
  };
  for (const Case& c : kCases) {
    float value = 99.0f;
    CHREAL(c.text, value);
    EXPECT_EQ(c.want, value) << '"' << c.text << '"';
  }
  EXPECT_FLOAT_EQ(1.5f, [] { float v; CHREAL("1.2.3", v); return v; }());
  EXPECT_FLOAT_EQ(1.05f, [] { float v; CHREAL("1.x5", v); return v; }());
}

TEST(ChrealTest, MinusWithoutDigitsGivesNegativeZero) {
  float value = 1.0f;
  CHREAL("-", value);
  EXPECT_EQ(0.0f, value);
  EXPECT_TRUE(std::signbit(value));
  CHREAL("   ", value);
  EXPECT_FALSE(std::signbit(value));
}

TEST(ChrealTest, LooksAtEightyCharactersOnly) {
  float value = 0.0f;
  CHREAL(std::string(79, ' ') + "12", value);
  EXPECT_EQ(1.0f, value);
}

TEST(NumTest, ReadsDigitsOnly) {
  struct Case {
    std::string text;
    int32_t want;
  };
  const Case kCases[] = {
      {"-12", 12}, {"1.5", 15}, {"a1b2", 12}, {"", 0}, {"  7  ", 7},
      {std::string(79, ' ') + "34", 3},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, NUM(c.text)) << '"' << c.text << '"';
}

TEST(CapsTest, MakesCapitalsSmall) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case kCases[] = {
      {"Name-Of X1", "name-of x1"},
      {"abc [@Z\xc4]", "abc [@z\xc4]"},
      {std::string(81, 'A'), std::string(80, 'a') + "A"},
  };
  for (const Case& c : kCases) {
    std::string text = c.text;
    CAPS(text);
    EXPECT_EQ(c.want, text) << '"' << c.text << '"';
  }
}

TEST(LentrimTest, PositionOfLastNonBlank) {
  struct Case {
    std::string text;
    int32_t lentrim;
    int trimmed;
  };
  const Case kCases[] = {
      {"ab   ", 2, 2}, {"a", 1, 1}, {"     ", 1, 0}, {"", 1, 0}, {" a b ", 4, 4},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.lentrim, LENTRIM(c.text)) << '"' << c.text << '"';
    EXPECT_EQ(c.trimmed, TrimmedLength(c.text)) << '"' << c.text << '"';
  }
}

TEST(ReadIntegerFieldTest, NumericInputFields) {
  struct Case {
    std::string field;
    bool ok;
    int32_t want;
  };
  const Case kCases[] = {
      {"  12", true, 12},   {" -12", true, -12}, {"1 2 ", true, 12},
      {"    ", true, 0},    {"", true, 0},       {"+5", true, 5},
      {" 1.5", false, 0},   {"  ab", false, 0},  {"1-", false, 0},
      {"\t1", false, 0},    {"99999999999", false, 0},
      {"-2147483648", true, INT32_MIN},
  };
  for (const Case& c : kCases) {
    int32_t value = 77;
    EXPECT_EQ(c.ok, ReadIntegerField(c.field, value)) << '"' << c.field << '"';
    EXPECT_EQ(c.ok ? c.want : 77, value) << '"' << c.field << '"';
  }
}

}  // namespace
}  // namespace helpbuild
