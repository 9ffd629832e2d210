// The key-expression language of index files: each case compiles an
// expression against a standard table of one record and checks the value
// it gives (texts with their blanks, numbers, dates as DTOS), or the code it
// fails with.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "engine/index_expr.h"
#include "engine_test.h"

namespace {

class IndexExprTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TableSpec spec;
    spec.version = 0x03;
    spec.standard = true;
    spec.fields = {{"NAME", 'C', 8}, {"CITY", 'C', 6}, {"QTY", 'N', 7, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1},
                   {"EMPTY", 'D', 8}};
    spec.records = {RecordBytes().Deleted().Text("Smith", 8).Text("Oslo", 6).Text("  -3.50", 7).Text("20240229", 8)
                        .Text("T", 1).Text("", 8)};
    OpenSpec(spec, "people.dbf");
    ReadRecord(table, 1);
  }
  // The value as text: texts quoted with their blanks, numbers shortest,
  // dates yyyymmdd, logicals .T./.F.
  std::string Value(const char* text, int* code = nullptr) {
    IndexExpr e;
    const int compiled = CompileExpr(table, "PEOPLE", text, false, &e);
    if (code != nullptr) *code = compiled;
    if (compiled != kExprOk) return "error";
    ExprValue v;
    EvalExpr(e, table, table.recordBuffer, 7, &v);
    char out[64];
    switch (v.type) {
      case kExprText: return "'" + std::string(v.text, v.length) + "'";
      case kExprLogical: return v.logical ? ".T." : ".F.";
      case kExprDate: {
        if (v.number == 0) return "{}";
        int32_t y, m, d;
        CalendarDate(static_cast<int32_t>(v.number), &y, &m, &d);
        std::snprintf(out, sizeof out, "{%04d%02d%02d}", y, m, d);
        return out;
      }
      default: {
        auto [end, error] = std::to_chars(out, out + sizeof out, v.number);
        return std::string(out, end);
      }
    }
  }
};

TEST_F(IndexExprTest, ValuesOfTheKeyLanguage) {
  struct Case {
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      {"NAME", "'Smith   '"},
      {"people->name", "'Smith   '"},
      {"NAME+CITY", "'Smith   Oslo  '"},
      {"NAME-CITY", "'SmithOslo     '"},
      {"UPPER(NAME)", "'SMITH   '"},
      {"LOWER(CITY)", "'oslo  '"},
      {"LEFT(NAME,3)+RIGHT(CITY,3)", "'Smio  '"},
      {"SUBSTR(NAME,2,3)", "'mit'"},
      {"SUBS(NAME,4)", "'th   '"},
      {"STR(QTY)", "'        -4'"},
      {"STR(QTY,8,2)", "'   -3.50'"},
      {"STR(QTY,2)", "'-4'"},
      {"STR(QTY*1000,3)", "'***'"},
      {"STR(-0.001,5,2)", "' 0.00'"},
      {"DTOS(DAY)", "'20240229'"},
      {"DTOC(DAY)", "'02/29/24'"},
      {"DTOS(EMPTY)", "'        '"},
      {"DTOS(DAY+1)", "'20240301'"},
      {"DAY-DAY", "0"},
      {"TRIM(NAME)+'|'", "'Smith|'"},
      {"RTRIM(NAME)", "'Smith'"},
      {"LTRIM('  a ')", "'a '"},
      {"ALLTRIM(\"  a \")", "'a'"},
      {"PADL(TRIM(NAME),7,'*')", "'**Smith'"},
      {"PADR(CITY,3)", "'Osl'"},
      {"PADL(CITY,3)", "'Osl'"},
      {"VAL('  12.5xyz')", "12.5"},
      {"VAL(STR(QTY,8,2))+1", "-2.5"},
      {"QTY*2/7", "-1"},
      {"IIF(OK,NAME,CITY)", "'Smith   '"},
      {"IIF(.NOT.OK,'no',\"yes\")", "'yes'"},
      {"RECNO()", "7"},
      {"DELETED()", ".T."},
      {"-QTY", "3.5"},
      {"[lit]+'x'", "'litx'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.value) << c.expression;
}

TEST_F(IndexExprTest, ConditionsOfForClauses) {
  struct Case {
    const char* expression;
    bool value;
  };
  const Case cases[] = {
      {"NAME = 'Smi'", true},       // = on texts: the right side's length
      {"NAME = 'Smith   x'", false},
      {"'Smi' = NAME", false},
      {"NAME == 'Smith'", true},    // blanks at the end do not count
      {"NAME == 'Smi'", false},
      {"NAME <> 'Jones'", true},
      {"NAME # 'Smith'", false},
      {"NAME != 'Smith'", false},
      {"NAME < 'Smz'", true},
      {"NAME > 'Smith'", false},
      {"NAME >= 'Smith'", true},
      {"NAME <= 'Smit'", false},
      {"'mit' $ NAME", true},
      {"'x' $ NAME", false},
      {"QTY < 0 .AND. DAY > EMPTY", true},
      {"QTY > 0 .OR. .NOT. OK", false},
      {"!DELETED() .or. qty = -3.5", true},
      {"OK = .T.", true},
      {"DTOS(DAY) >= '2024'", true},
      {"(QTY + 1) * 2 = -5", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.value ? ".T." : ".F.") << c.expression;
}

TEST_F(IndexExprTest, WhatDoesNotCompileSaysWhy) {
  struct Case {
    const char* expression;
    int code;
  };
  const Case cases[] = {
      {"NOSUCH", kExprUnknownField},
      {"OTHER->NAME", kExprUnknownField},
      {"MYFUNC(NAME)", kExprUnknownFunction},
      {"DATE()", kExprUnknownFunction},
      {"UPP(NAME)", kExprUnknownFunction},  // fewer than four letters name no function
      {"NAME+QTY", kExprTypeMismatch},
      {"UPPER(QTY)", kExprTypeMismatch},
      {"IIF(OK,NAME,QTY)", kExprTypeMismatch},
      {"NAME .AND. OK", kExprTypeMismatch},
      {"QTY $ NAME", kExprTypeMismatch},
      {"NAME +", kExprSyntax},
      {"(NAME", kExprSyntax},
      {"'open", kExprSyntax},
      {"NAME NAME", kExprSyntax},
      {"SUBSTR(NAME)", kExprSyntax},
      {"", kExprSyntax},
  };
  for (const Case& c : cases) {
    int code = -1;
    Value(c.expression, &code);
    EXPECT_EQ(code, c.code) << c.expression;
  }
  // Too many nodes for one compiled expression.
  std::string many = "NAME";
  for (int i = 0; i < 120; ++i) many += "+NAME";
  int code = -1;
  Value(many.c_str(), &code);
  EXPECT_EQ(code, kExprTooLong);
}

// Fuzz finding: a call left open at the end of the text ("PADL(GE," and
// then the end) stepped past the terminator while looking for its ")". The
// text sits in a block of exactly its size, so that a read past it is one
// the sanitizer build sees.
TEST_F(IndexExprTest, FuzzFindingACallOpenAtTheEndReadsNoFurther) {
  const char* const texts[] = {"IIF(OK, STR(AGE,4,1), PADL(GE,)", "UPPER(NAME", "(NAME", "SUBSTR(NAME,1,"};
  for (const char* text : texts) {
    const size_t n = std::strlen(text);
    std::unique_ptr<char[]> exact(new char[n + 1]);
    std::memcpy(exact.get(), text, n + 1);
    IndexExpr e;
    EXPECT_NE(CompileExpr(table, "PEOPLE", exact.get(), false, &e), kExprOk) << text;
  }
}

// Fuzz finding: SUBSTR with a start far past its text (the fuzzed input
// was "SUBSTR(NAME,763)" and a few bytes after the terminator) formed a
// pointer past the text's buffer; the value is the empty text.
TEST_F(IndexExprTest, FuzzFindingASubstringStartingPastTheTextIsEmpty) {
  const uint8_t input[] = {0x05, 'S', 'U', 'B', 'S', 'T', 'R', '(', 'N', 'A', 'M', 'E', ',', '7', '6', '3',
                           ')', 0x00, 0x00, 0xBB, 0x00, '0'};
  const std::string text(reinterpret_cast<const char*>(input + 1));
  EXPECT_EQ(Value(text.c_str()), "''");
  EXPECT_EQ(Value("SUBSTR(NAME,9,2)"), "''");
  EXPECT_EQ(Value("SUBSTR(NAME,8,5)"), "' '");
}

TEST(JulianDayTest, BothWaysOverTheCalendar) {
  EXPECT_EQ(JulianDay(2000, 1, 1), 2451545);
  EXPECT_EQ(JulianDay(1990, 1, 15), 2447907);
  for (int32_t jd = JulianDay(1600, 2, 28); jd < JulianDay(2401, 1, 1); jd += 37) {
    int32_t y, m, d;
    CalendarDate(jd, &y, &m, &d);
    EXPECT_EQ(JulianDay(y, m, d), jd);
  }
  EXPECT_EQ(JulianDay(2024, 13, 1), 0);
}

}  // namespace
