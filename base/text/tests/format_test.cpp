/*
 * Tests the text module's Brazilian formatting and parsing: Delphi-style number patterns with dot
 * thousands and comma decimals, the general number form, Delphi date patterns with Portuguese
 * names, and the reading of typed numbers and dates. The first test runs under a US English
 * default locale and puts back the C locale at its end.
 */
#include "base/text/format.h"

#include <gtest/gtest.h>

#include <QLocale>

using vexo::Decimal;
namespace text = vexo::text;

namespace {

Decimal d(const char* value) { return *Decimal::parse(value); }

TEST(FormatNumber, BrazilianSeparatorsWhateverTheLocale) {
  // Its separators are the reverse of the expected ones, so any taken from QLocale would show.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    const char* value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {"1234567.891", "###,##0.00", "1.234.567,89"},
      {"0.5", "###,##0.00", "0,50"},
      {"-1234.5", "###,##0.00", "-1.234,50"},
      {"0.5", ",0.000", "0,500"},
      {"1234.5678", ",0.000", "1.234,568"},
      {"12.3456", "R$ ,0.000", "R$ 12,346"},
      {"999.5", "#,##0", "1.000"},
      {"100", "#,##0", "100"},
      {"1000000", "#,##0", "1.000.000"},
      {"5", "00", "05"},
      {"123", "00", "123"},
      {"1.5", "0.##", "1,5"},
      {"1", "0.##", "1"},
      {"1.005", "0.00", "1,01"},  // half away from zero
      {"-1.005", "0.00", "-1,01"},
      {"-0.004", "0.00", "0,00"},  // no minus on a shown zero
      {"12.5", ".00", "12,50"},
      {"0", "#.##", ""},
      {"7", "\"Total: \"0", "Total: 7"},
      {"7", "0' L'", "7 L"},
      {"-3", "0;(0)", "(3)"},
      {"0", "0.00;(0.00);zero", "zero"},
      {"0.001", "0.00;(0.00);zero", "zero"},
      {"2.5", "0", "3"},
      {"123456789012.345", "###,##0.000", "123.456.789.012,345"},
  };
  // Here # is an optional digit and 0 a forced one, a comma in the integer part groups by threes,
  // quoted text is literal, and a semicolon splits positive, negative and zero sections; the zero
  // section is chosen after rounding, so 0.001 at 0.00 takes it.
  for (const auto& c : cases)
    EXPECT_EQ(text::formatNumber(d(c.value), QString::fromUtf8(c.pattern)), c.text) << c.value << " " << c.pattern;
  EXPECT_EQ(text::formatNumber(std::int64_t(1234), u"#,##0"), "1.234");
  // Money is two places, half away from zero: 1234.565 becomes 1.234,57.
  EXPECT_EQ(text::formatMoney(d("1234.565")), "1.234,57");
  QLocale::setDefault(QLocale::c());
}

TEST(FormatNumber, GeneralForm) {
  // Trailing zeros are dropped and thousands are not grouped: 12.500 gives 12,5 and 1200 stays
  // 1200.
  EXPECT_EQ(text::formatGeneral(d("12.500")), "12,5");
  EXPECT_EQ(text::formatGeneral(d("3.000")), "3");
  EXPECT_EQ(text::formatGeneral(d("-0.125")), "-0,125");
  EXPECT_EQ(text::formatGeneral(d("1200")), "1200");
}

TEST(FormatDateTime, DelphiPatternsInPortuguese) {
  QDateTime t(QDate(2024, 3, 5), QTime(7, 4, 9, 45));
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"d/m/yy", "5/3/24"},
      {"dd/mm/yyyy hh:nn:ss", "05/03/2024 07:04:09"},
      {"hh:mm", "07:04"},  // m right after h is minutes
      {"DD/MM/YYYY", "05/03/2024"},
      {"ddmmyyyy", "05032024"},
      {"yyyymmdd", "20240305"},
      {"mmyyyy", "032024"},
      {"ddd dddd", "ter terça-feira"},
      {"mmm mmmm", "mar março"},
      {"h:n:s.zzz", "7:4:9.045"},
      {"c", "05/03/2024 07:04:09"},
      {"t tt", "07:04 07:04:09"},
      {"ddddd", "05/03/2024"},
      {"'dia' dd", "dia 05"},
      {"\"mm\"/mm", "mm/03"},
  };
  // m means month except right after h, where it means minutes; c is date and time, ddddd the
  // short date, t and tt the short and long time, zzz milliseconds.
  for (const auto& c : cases)
    EXPECT_EQ(text::formatDateTime(t, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text)) << c.pattern;
  EXPECT_EQ(text::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), u"c"), "05/03/2024");
  EXPECT_EQ(text::formatDate(QDate(1999, 12, 31)), "31/12/1999");
  EXPECT_EQ(text::formatTime(QTime(23, 59, 58)), "23:59:58");
}

TEST(ParseText, BrazilianNumbers) {
  struct Case {
    const char* text;
    const char* value;  // nullptr: refused
  } cases[] = {
      {"1.234,56", "1234.56"}, {"-0,5", "-0.5"},     {"12", "12"},       {" 7,250 ", "7.250"}, {"1.234.567", "1234567"},
      {"0,001", "0.001"},      {"1234,5", "1234.5"}, {"1,2,3", nullptr}, {"12.34", nullptr},   {"1.2345,6", nullptr},
      {"", nullptr},           {"abc", nullptr},     {",5", nullptr},    {"+3,10", "3.10"},    {"1234.567", nullptr},
      {"1.234.", nullptr},     {"12,", nullptr},     {"-", nullptr},     {"1.23", nullptr},    {"1 234", nullptr},
      {"5x", nullptr},         {"\u0663", nullptr},
  };
  // Dots are taken only between full groups of three after a first group of one to three digits,
  // and a comma needs a digit on each side; surrounding spaces are trimmed and typed decimals
  // kept, so 7,250 stays 7.250.
  for (const auto& c : cases) {
    auto v = text::parseNumber(QString::fromUtf8(c.text));
    if (!c.value) {
      EXPECT_FALSE(v) << c.text;
    } else {
      ASSERT_TRUE(v) << c.text;
      EXPECT_EQ(v->toString(), c.value) << c.text;
    }
  }
}

TEST(ParseText, Dates) {
  EXPECT_EQ(text::parseDate(u"05/03/2024"), QDate(2024, 3, 5));
  EXPECT_EQ(text::parseDate(u"5/3/24"), QDate(2024, 3, 5));
  EXPECT_EQ(text::parseDate(u"01/01/75"), QDate(1975, 1, 1));
  EXPECT_EQ(text::parseDate(u"29/02/2024"), QDate(2024, 2, 29));
  EXPECT_EQ(text::parseDate(u" 5/03/2024 "), QDate(2024, 3, 5));
  // Refused: impossible dates, dashed or ISO forms, a three-digit day, a three- or five-digit
  // year, an empty field and trailing text.
  for (const char16_t* bad : {u"29/02/2023", u"32/01/2024", u"2024-03-05", u"", u"05/13/2024", u"123/01/2024",
                              u"05/03/202", u"05/03/20245", u"05//2024", u"05/03/2024x", u"05-03-2024"})
    EXPECT_FALSE(text::parseDate(bad)) << QString::fromUtf16(bad).toStdString();
  EXPECT_EQ(text::parseDateTime(u"05/03/2024 14:30"), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  EXPECT_EQ(text::parseDateTime(u"05/03/2024 14:30:15"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
  EXPECT_EQ(text::parseDateTime(u"05/03/2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  // Seconds are optional and a date alone is midnight; an hour of 25 refuses the whole text.
  EXPECT_FALSE(text::parseDateTime(u"05/03/2024 25:00"));
}

}  // namespace
