// Key and FOR expressions of index files, compiled against one table and
// evaluated on a record's bytes. The language is the one these index files
// are written with: field names (ALIAS->FIELD when the alias is the table's
// own name), text, number and logical literals, + and - on texts, numbers and
// dates, * and /, the functions UPPER LOWER LEFT RIGHT SUBSTR STR DTOS DTOC
// TRIM RTRIM LTRIM ALLTRIM PADL PADR VAL IIF DELETED RECNO (a name of four
// letters or more stands for the function it begins), comparisons
// = == <> # != < > <= >= $ and .AND. .OR. .NOT. (!). Anything else
// (another function, a field of another table, a wrong type) does not
// compile: the tag cannot be kept current. Evaluation never fails: texts are
// cut at kExprTextMax bytes, numbers that do not fit a STR width give stars.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

inline constexpr uint32_t kExprTextMax = 256;
inline constexpr uint32_t kExprNodeMax = 96;
inline constexpr uint32_t kExprSourceMax = 255;

enum ExprType : uint8_t {
  kExprNone = 0,
  kExprText = 'C',
  kExprNumber = 'N',
  kExprDate = 'D',
  kExprLogical = 'L',
};

// One value: a text (length bytes), a number, a date (its Julian day number,
// 0 for an empty date) or a logical.
struct ExprValue {
  uint8_t type = kExprNone;
  bool logical = false;
  uint16_t length = 0;
  double number = 0.0;
  char text[kExprTextMax];
};

// One node of a compiled expression; children by index into the nodes.
struct ExprNode {
  uint8_t op;          // ExprOp (index_expr.cpp)
  uint8_t type;        // ExprType of its value
  uint16_t width;      // texts: the width the value has when it is not trimmed
  int16_t arg[3];      // children, -1 none
  const FieldDesc* field;
  double number;       // number literal
  uint16_t textAt;     // text literal: offset and length in the pool
  uint16_t textLength;
};

struct IndexExpr {
  ExprNode nodes[kExprNodeMax];
  uint16_t count;
  uint16_t root;
  uint8_t type;        // of the whole expression
  uint16_t width;      // its text width (texts), or the STR width of a number
  uint8_t clipper;     // STR without a length takes the field's (Clipper's rule)
  char pool[kExprSourceMax + 1];
  uint16_t poolUsed;
};

enum ExprCode : int {
  kExprOk = 0,
  kExprSyntax = 1,       // not an expression of this language
  kExprUnknownField = 2, // a name that is no field of this table (or another table's alias)
  kExprTypeMismatch = 3, // operands or arguments of the wrong type
  kExprTooLong = 4,      // more nodes or literal text than a compiled expression holds
  kExprUnknownFunction = 5,  // a function that is not built (a user's function, DATE(), …)
};

// Compiles text for table (its field list); alias is the table's base name
// (null: no alias is taken). clipper selects Clipper's STR default width. On
// failure *e is unusable.
int CompileExpr(const DbfTable& table, const char* alias, const char* text, bool clipper, IndexExpr* e);
// The value of e for the record bytes record (recordLength bytes of table's
// layout, deletion flag first) with number recno.
void EvalExpr(const IndexExpr& e, const DbfTable& table, const uint8_t* record, uint32_t recno,
              ExprValue* out);

// Julian day number of a calendar date and back (0 is no date).
int32_t JulianDay(int32_t year, int32_t month, int32_t day);
void CalendarDate(int32_t julian, int32_t* year, int32_t* month, int32_t* day);
