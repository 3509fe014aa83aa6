/*
 * Pins down the two integer readers. ParseInteger takes a 32-bit value with blanks around it and
 * one leading sign, and gives no value for anything else. ParseDecimal<T> takes only bare digits
 * filling the whole text, with a minus for a signed T, within T's range.
 */
#include "base/IntegerText.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kq;

TEST(IntegerText, TypedNumbersAndWhatIsNoNumber) {
  // Each row pairs a text with its result; nullopt marks a text that must be refused, such as one
  // past either end of the 32-bit range.
  const std::pair<const char *, std::optional<int32_t>> cases[] = {
      {"0", 0},
      {"  42\t", 42},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"--5", std::nullopt},
      {"- 5", std::nullopt},
      {"5 5", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(ParseInteger(text), expected) << '"' << text << '"';
}

TEST(IntegerText, DecimalsAreTheWholeTextWithinTheirType) {
  EXPECT_EQ(ParseDecimal<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(ParseDecimal<uint64_t>("18446744073709551616"), std::nullopt);
  // An unsigned type takes no sign, even for the smallest value it could hold.
  EXPECT_EQ(ParseDecimal<uint64_t>("-1"), std::nullopt);
  EXPECT_EQ(ParseDecimal<int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseDecimal<int>(" 1"), std::nullopt);
  EXPECT_EQ(ParseDecimal<int>("1 "), std::nullopt);
  EXPECT_EQ(ParseDecimal<int>("+1"), std::nullopt);
}
