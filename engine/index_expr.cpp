// The key-expression compiler (recursive descent into a node array, types
// checked as it goes) and its evaluator over a record's bytes, which reads
// the fields through the engine's field values.
#include "engine/index_expr.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/date_fields.h"
#include "engine/field_values.h"

namespace {

enum ExprOp : uint8_t {
  kOpField, kOpText, kOpNumber, kOpLogical, kOpDeleted, kOpRecno,
  kOpAdd, kOpSub, kOpMul, kOpDiv, kOpNeg,
  kOpEq, kOpExact, kOpNe, kOpLt, kOpGt, kOpLe, kOpGe, kOpContains,
  kOpAnd, kOpOr, kOpNot,
  kOpUpper, kOpLower, kOpLeft, kOpRight, kOpSubstr, kOpStr, kOpDtos, kOpDtoc,
  kOpTrim, kOpLtrim, kOpAlltrim, kOpPadl, kOpPadr, kOpVal, kOpIif,
};

// A built function: its name, operator, least and most arguments, the type of
// each argument (kExprNone: any) and of its value (kExprNone: as argument 2).
struct Builtin {
  const char* name;
  ExprOp op;
  uint8_t least, most;
  uint8_t args[3];
  uint8_t result;
};

constexpr Builtin kBuiltins[] = {
    {"UPPER", kOpUpper, 1, 1, {kExprText}, kExprText},
    {"LOWER", kOpLower, 1, 1, {kExprText}, kExprText},
    {"LEFT", kOpLeft, 2, 2, {kExprText, kExprNumber}, kExprText},
    {"RIGHT", kOpRight, 2, 2, {kExprText, kExprNumber}, kExprText},
    {"SUBSTR", kOpSubstr, 2, 3, {kExprText, kExprNumber, kExprNumber}, kExprText},
    {"STR", kOpStr, 1, 3, {kExprNumber, kExprNumber, kExprNumber}, kExprText},
    {"DTOS", kOpDtos, 1, 1, {kExprDate}, kExprText},
    {"DTOC", kOpDtoc, 1, 1, {kExprDate}, kExprText},
    {"TRIM", kOpTrim, 1, 1, {kExprText}, kExprText},
    {"RTRIM", kOpTrim, 1, 1, {kExprText}, kExprText},
    {"LTRIM", kOpLtrim, 1, 1, {kExprText}, kExprText},
    {"ALLTRIM", kOpAlltrim, 1, 1, {kExprText}, kExprText},
    {"PADL", kOpPadl, 2, 3, {kExprText, kExprNumber, kExprText}, kExprText},
    {"PADR", kOpPadr, 2, 3, {kExprText, kExprNumber, kExprText}, kExprText},
    {"VAL", kOpVal, 1, 1, {kExprText}, kExprNumber},
    {"IIF", kOpIif, 3, 3, {kExprLogical, kExprNone, kExprNone}, kExprNone},
    {"DELETED", kOpDeleted, 0, 0, {}, kExprLogical},
    {"RECNO", kOpRecno, 0, 0, {}, kExprNumber},
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool IsNameStart(char c) { c = Upper(c); return (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

struct Parser {
  const DbfTable& table;
  IndexExpr& e;
  const char* ownAlias;
  const char* p;
  int code = kExprOk;

  void Fail(int c) {
    if (code == kExprOk) code = c;
  }
  void Blanks() {
    while (*p == ' ' || *p == '\t') ++p;
  }
  // Past c (after blanks), or a syntax failure with the text left where it is.
  bool Expect(char c) {
    Blanks();
    if (*p != c) {
      Fail(kExprSyntax);
      return false;
    }
    ++p;
    return true;
  }
  // True (and past it) when the text continues with word, letters in any case.
  bool Word(const char* word) {
    Blanks();
    size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i)
      if (Upper(p[i]) != word[i]) return false;
    p += n;
    return true;
  }
  int16_t Node(ExprOp op, uint8_t type, uint16_t width, int16_t a = -1, int16_t b = -1, int16_t c = -1) {
    if (e.count >= kExprNodeMax) {
      Fail(kExprTooLong);
      return -1;
    }
    ExprNode& n = e.nodes[e.count];
    n = ExprNode{};
    n.op = op;
    n.type = type;
    n.width = width;
    n.arg[0] = a;
    n.arg[1] = b;
    n.arg[2] = c;
    return static_cast<int16_t>(e.count++);
  }
  uint8_t TypeOf(int16_t n) const { return n < 0 ? static_cast<uint8_t>(kExprNone) : e.nodes[n].type; }
  uint16_t WidthOf(int16_t n) const { return n < 0 ? 0 : e.nodes[n].width; }
  // A number literal's value as a width, or fallback when n is no literal.
  uint16_t LiteralWidth(int16_t n, uint16_t fallback) const {
    if (n < 0 || e.nodes[n].op != kOpNumber) return fallback;
    double v = e.nodes[n].number;
    if (!(v > 0)) return 0;
    return v >= kExprTextMax ? kExprTextMax : static_cast<uint16_t>(v);
  }
  uint16_t Clamp(uint32_t w) const { return w > kExprTextMax ? kExprTextMax : static_cast<uint16_t>(w); }

  int16_t Or() {
    int16_t left = And();
    while (code == kExprOk && Word(".OR.")) left = Logical(kOpOr, left, And());
    return left;
  }
  int16_t And() {
    int16_t left = Not();
    while (code == kExprOk && Word(".AND.")) left = Logical(kOpAnd, left, Not());
    return left;
  }
  int16_t Logical(ExprOp op, int16_t a, int16_t b) {
    if (TypeOf(a) != kExprLogical || TypeOf(b) != kExprLogical) Fail(kExprTypeMismatch);
    return Node(op, kExprLogical, 0, a, b);
  }
  int16_t Not() {
    Blanks();
    if (Word(".NOT.") || (p[0] == '!' && p[1] != '=' && ++p)) {
      int16_t a = Not();
      if (TypeOf(a) != kExprLogical) Fail(kExprTypeMismatch);
      return Node(kOpNot, kExprLogical, 0, a);
    }
    return Compare();
  }
  int16_t Compare() {
    int16_t left = Sum();
    Blanks();
    static constexpr struct { const char* text; ExprOp op; } kRelations[] = {
        {"==", kOpExact}, {"<>", kOpNe}, {"!=", kOpNe}, {"<=", kOpLe}, {">=", kOpGe},
        {"=", kOpEq}, {"#", kOpNe}, {"<", kOpLt}, {">", kOpGt}, {"$", kOpContains}};
    for (const auto& r : kRelations) {
      if (std::strncmp(p, r.text, std::strlen(r.text)) != 0) continue;
      p += std::strlen(r.text);
      int16_t right = Sum();
      uint8_t a = TypeOf(left), b = TypeOf(right);
      if (a != b || (r.op == kOpContains && a != kExprText) ||
          (a == kExprLogical && r.op != kOpEq && r.op != kOpExact && r.op != kOpNe))
        Fail(kExprTypeMismatch);
      return Node(r.op, kExprLogical, 0, left, right);
    }
    return left;
  }
  int16_t Sum() {
    int16_t left = Product();
    for (;;) {
      Blanks();
      if (code != kExprOk || (*p != '+' && *p != '-')) return left;
      ExprOp op = *p++ == '+' ? kOpAdd : kOpSub;
      int16_t right = Product();
      uint8_t a = TypeOf(left), b = TypeOf(right);
      uint8_t type = kExprNone;
      if (a == kExprText && b == kExprText) type = kExprText;
      else if (a == kExprNumber && b == kExprNumber) type = kExprNumber;
      else if (a == kExprDate && b == kExprNumber) type = kExprDate;
      else if (a == kExprDate && b == kExprDate && op == kOpSub) type = kExprNumber;
      else if (a == kExprNumber && b == kExprDate && op == kOpAdd) type = kExprDate;
      if (type == kExprNone) Fail(kExprTypeMismatch);
      left = Node(op, type, type == kExprText ? Clamp(WidthOf(left) + WidthOf(right)) : 0, left, right);
    }
  }
  int16_t Product() {
    int16_t left = Unary();
    for (;;) {
      Blanks();
      if (code != kExprOk || (*p != '*' && *p != '/')) return left;
      ExprOp op = *p++ == '*' ? kOpMul : kOpDiv;
      int16_t right = Unary();
      if (TypeOf(left) != kExprNumber || TypeOf(right) != kExprNumber) Fail(kExprTypeMismatch);
      left = Node(op, kExprNumber, 0, left, right);
    }
  }
  int16_t Unary() {
    Blanks();
    if (*p == '-') {
      ++p;
      int16_t a = Unary();
      if (TypeOf(a) != kExprNumber) Fail(kExprTypeMismatch);
      return Node(kOpNeg, kExprNumber, 0, a);
    }
    if (*p == '+') ++p;
    return Primary();
  }
  int16_t Primary() {
    Blanks();
    if (code != kExprOk) return -1;
    const char c = *p;
    if (c == '(') {
      ++p;
      int16_t inner = Or();
      Expect(')');
      return inner;
    }
    if (c == '"' || c == '\'' || c == '[') return TextLiteral(c == '[' ? ']' : c);
    if ((c >= '0' && c <= '9') || (c == '.' && p[1] >= '0' && p[1] <= '9')) return NumberLiteral();
    if (Word(".T.") || Word(".Y.")) return LogicalLiteral(true);
    if (Word(".F.") || Word(".N.")) return LogicalLiteral(false);
    if (IsNameStart(c)) return Name();
    Fail(kExprSyntax);
    return -1;
  }
  int16_t TextLiteral(char close) {
    const char* start = ++p;
    while (*p != '\0' && *p != close) ++p;
    if (*p != close) {
      Fail(kExprSyntax);
      return -1;
    }
    const uint16_t length = static_cast<uint16_t>(p - start);
    ++p;
    if (e.poolUsed + length > kExprSourceMax) {
      Fail(kExprTooLong);
      return -1;
    }
    int16_t n = Node(kOpText, kExprText, length);
    if (n < 0) return n;
    std::memcpy(e.pool + e.poolUsed, start, length);
    e.nodes[n].textAt = e.poolUsed;
    e.nodes[n].textLength = length;
    e.poolUsed = static_cast<uint16_t>(e.poolUsed + length);
    return n;
  }
  int16_t NumberLiteral() {
    double value = 0;
    const char* end = p;
    while ((*end >= '0' && *end <= '9') || *end == '.') ++end;
    auto [stop, error] = std::from_chars(p, end, value);
    if (error != std::errc() || stop != end) {
      Fail(kExprSyntax);
      return -1;
    }
    p = end;
    int16_t n = Node(kOpNumber, kExprNumber, 0);
    if (n >= 0) e.nodes[n].number = value;
    return n;
  }
  int16_t LogicalLiteral(bool value) {
    int16_t n = Node(kOpLogical, kExprLogical, 0);
    if (n >= 0) e.nodes[n].number = value ? 1 : 0;
    return n;
  }
  // Reads a name into out (upper case, at most size - 1 characters kept).
  void ReadName(char* out, size_t size) {
    size_t n = 0;
    while (IsNameChar(*p)) {
      if (n + 1 < size) out[n++] = Upper(*p);
      ++p;
    }
    out[n] = '\0';
  }
  int16_t Name() {
    char name[32];
    ReadName(name, sizeof name);
    Blanks();
    if (p[0] == '-' && p[1] == '>') {
      p += 2;
      Blanks();
      if (!IsNameStart(*p) || !IsOwnAlias(name)) {
        Fail(kExprUnknownField);
        return -1;
      }
      ReadName(name, sizeof name);
      return Field(name);
    }
    if (*p == '(') return Call(name);
    return Field(name);
  }
  // The alias names this table: its file's base name, letters in any case.
  bool IsOwnAlias(const char* alias) const {
    if (ownAlias == nullptr) return false;
    size_t i = 0;
    for (; alias[i] != '\0' && ownAlias[i] != '\0'; ++i)
      if (Upper(alias[i]) != Upper(ownAlias[i])) return false;
    return alias[i] == ownAlias[i];
  }
  int16_t Field(const char* name) {
    for (const FieldDesc* f = table.firstField; f != nullptr; f = f->next) {
      char upper[12] = {};
      for (int i = 0; i < 11 && f->name[i] != '\0'; ++i) upper[i] = Upper(f->name[i]);
      if (std::strcmp(upper, name) != 0) continue;
      uint8_t type;
      uint16_t width = 0;
      switch (f->type) {
        case 'C':
          type = kExprText;
          width = Clamp(table.layout == kLayoutStandard || f->length < 2 ? f->length : f->length - 2u);
          break;
        case 'N': case 'F': case 'I': case 'B': case 'Y':
          type = kExprNumber;
          width = Clamp(f->length);
          break;
        case 'D':
          type = kExprDate;
          break;
        case 'L':
          type = kExprLogical;
          break;
        default:
          Fail(kExprTypeMismatch);
          return -1;
      }
      int16_t n = Node(kOpField, type, width);
      if (n >= 0) e.nodes[n].field = f;
      return n;
    }
    Fail(kExprUnknownField);
    return -1;
  }
  const Builtin* Lookup(const char* name) const {
    const size_t n = std::strlen(name);
    for (const Builtin& b : kBuiltins) {
      const size_t full = std::strlen(b.name);
      if (n == full && std::strcmp(b.name, name) == 0) return &b;
    }
    if (n < 4) return nullptr;
    for (const Builtin& b : kBuiltins)
      if (std::strncmp(b.name, name, n) == 0) return &b;
    return nullptr;
  }
  int16_t Call(const char* name) {
    ++p;  // '('
    const Builtin* b = Lookup(name);
    if (b == nullptr) {
      Fail(kExprUnknownFunction);
      return -1;
    }
    int16_t args[3] = {-1, -1, -1};
    uint8_t count = 0;
    Blanks();
    if (*p != ')') {
      for (;;) {
        if (count == 3) {
          Fail(kExprSyntax);
          return -1;
        }
        args[count++] = Or();
        Blanks();
        if (*p == ',') {
          ++p;
          continue;
        }
        break;
      }
    }
    if (!Expect(')') || count < b->least || count > b->most) {
      Fail(kExprSyntax);
      return -1;
    }
    for (uint8_t i = 0; i < count; ++i)
      if (b->args[i] != kExprNone && TypeOf(args[i]) != b->args[i]) Fail(kExprTypeMismatch);
    uint8_t type = b->result;
    if (b->op == kOpIif) {
      type = TypeOf(args[1]);
      if (type != TypeOf(args[2])) Fail(kExprTypeMismatch);
    }
    return Node(b->op, type, CallWidth(b->op, args), args[0], args[1], args[2]);
  }
  // The width a text function's value has, from literal arguments where
  // they give it.
  uint16_t CallWidth(ExprOp op, const int16_t* a) const {
    const uint16_t source = WidthOf(a[0]);
    switch (op) {
      case kOpLeft: case kOpRight: {
        uint16_t n = LiteralWidth(a[1], source);
        return n < source ? n : source;
      }
      case kOpSubstr: {
        uint16_t start = LiteralWidth(a[1], 1);
        uint16_t rest = start == 0 || start > source ? 0 : static_cast<uint16_t>(source - start + 1);
        if (a[2] < 0) return rest;
        uint16_t n = LiteralWidth(a[2], rest);
        return n < rest ? n : rest;
      }
      case kOpStr:
        return a[1] >= 0 ? LiteralWidth(a[1], 10) : (e.clipper && a[0] >= 0 && e.nodes[a[0]].op == kOpField ? source : 10);
      case kOpDtos: case kOpDtoc: return 8;
      case kOpPadl: case kOpPadr: return LiteralWidth(a[1], source);
      case kOpIif: return WidthOf(a[1]) > WidthOf(a[2]) ? WidthOf(a[1]) : WidthOf(a[2]);
      default: return source;
    }
  }
};

// ------------------------------------------------------------ evaluation

struct Evaluator {
  const IndexExpr& e;
  DbfTable table;  // the caller's table over the record's bytes
  uint32_t recno;

  void SetText(ExprValue* v, const char* text, size_t n) {
    v->type = kExprText;
    if (n > kExprTextMax) n = kExprTextMax;
    std::memmove(v->text, text, n);
    v->length = static_cast<uint16_t>(n);
  }
  void PadText(ExprValue* v, uint16_t width, char fill = ' ') {
    if (width > kExprTextMax) width = kExprTextMax;
    while (v->length < width) v->text[v->length++] = fill;
  }
  void SetNumber(ExprValue* v, double x) {
    v->type = kExprNumber;
    v->number = x;
  }
  void SetLogical(ExprValue* v, bool b) {
    v->type = kExprLogical;
    v->logical = b;
  }

  void FieldValue(const ExprNode& n, ExprValue* v) {
    table.currentField = const_cast<FieldDesc*>(n.field);
    switch (n.type) {
      case kExprText: {
        char text[kFieldTextSize];
        uint32_t length = FieldText(table, text, false);
        SetText(v, text, length);
        PadText(v, n.width);
        if (v->length > n.width) v->length = n.width;
        return;
      }
      case kExprNumber:
        if (n.field->type == 'N' || n.field->type == 'F') {
          // The decimal text read with correct rounding, so that 123.45 is
          // the double the programs that wrote the index made of it.
          char text[kFieldTextSize];
          const uint32_t length = FieldText(table, text, false);
          const char* start = text;
          while (*start == ' ') ++start;
          double x = 0;
          std::from_chars(start + (*start == '+' ? 1 : 0), text + length, x);
          SetNumber(v, x);
        } else {
          FieldTotal total{};
          AddFieldToTotal(table, &total);
          double x = TotalIsReal(*n.field) ? total.real : static_cast<double>(total.integer);
          if (n.field->type == 'Y') x /= 10000.0;
          SetNumber(v, x);
        }
        return;
      case kExprDate: {
        DateTimeParts st;
        v->type = kExprDate;
        v->number = FieldDateTime(table, &st) ? JulianDay(st.year, st.month, st.day) : 0;
        return;
      }
      default: {
        char text[kFieldTextSize];
        FieldText(table, text, false);
        SetLogical(v, Upper(text[0]) == 'T' || Upper(text[0]) == 'Y');
        return;
      }
    }
  }

  static int CompareTexts(const ExprValue& a, const ExprValue& b, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) {
      uint8_t x = i < a.length ? static_cast<uint8_t>(a.text[i]) : ' ';
      uint8_t y = i < b.length ? static_cast<uint8_t>(b.text[i]) : ' ';
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }
  static uint16_t TrimmedLength(const ExprValue& v) {
    uint16_t n = v.length;
    while (n > 0 && v.text[n - 1] == ' ') --n;
    return n;
  }
  // The comparisons: texts with = as a prefix test on the right side's
  // length (trailing blanks of neither side count); == and the order
  // relations over both texts padded with blanks.
  bool Relation(uint8_t op, const ExprValue& a, const ExprValue& b) {
    int c;
    if (a.type == kExprText) {
      if (op == kOpContains) {
        if (a.length == 0) return true;
        for (uint32_t i = 0; i + a.length <= b.length; ++i)
          if (std::memcmp(b.text + i, a.text, a.length) == 0) return true;
        return false;
      }
      if (op == kOpEq || op == kOpNe) {
        uint16_t right = TrimmedLength(b);
        bool equal = CompareTexts(a, b, right) == 0;
        return op == kOpEq ? equal : !equal;
      }
      uint16_t longer = a.length > b.length ? a.length : b.length;
      c = CompareTexts(a, b, longer);
    } else if (a.type == kExprLogical) {
      c = a.logical == b.logical ? 0 : 1;
    } else {
      c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
    switch (op) {
      case kOpEq: case kOpExact: return c == 0;
      case kOpNe: return c != 0;
      case kOpLt: return c < 0;
      case kOpGt: return c > 0;
      case kOpLe: return c <= 0;
      default: return c >= 0;
    }
  }

  static int32_t Whole(double x) {
    if (!(x > -1e9)) return -1000000000;
    if (x > 1e9) return 1000000000;
    return static_cast<int32_t>(x);
  }

  void Str(ExprValue* v, double x, int32_t width, int32_t decimals) {
    if (width <= 0) width = 10;
    if (width > static_cast<int32_t>(kExprTextMax)) width = kExprTextMax;
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    if (decimals > 0 && decimals >= width - 1) decimals = width > 2 ? width - 2 : 0;
    char digits[400];
    int length = 0;
    if (std::isfinite(x) && std::fabs(x) < 1e300) {
      auto [end, error] = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, decimals);
      length = error == std::errc() ? static_cast<int>(end - digits) : width + 1;
    } else {
      length = width + 1;
    }
    // "-0" and "-0.00" read as zero without the sign.
    if (length > 1 && digits[0] == '-') {
      bool zero = true;
      for (int i = 1; i < length; ++i)
        if (digits[i] != '0' && digits[i] != '.') zero = false;
      if (zero) std::memmove(digits, digits + 1, --length);
    }
    v->type = kExprText;
    v->length = static_cast<uint16_t>(width);
    if (length > width) {
      std::memset(v->text, '*', width);
      return;
    }
    std::memset(v->text, ' ', width - length);
    std::memcpy(v->text + width - length, digits, length);
  }

  void Eval(int16_t index, ExprValue* v) {
    const ExprNode& n = e.nodes[index];
    ExprValue a, b, c;
    switch (n.op) {
      case kOpField: FieldValue(n, v); return;
      case kOpText: SetText(v, e.pool + n.textAt, n.textLength); return;
      case kOpNumber: SetNumber(v, n.number); return;
      case kOpLogical: SetLogical(v, n.number != 0); return;
      case kOpDeleted: SetLogical(v, table.recordBuffer[0] == '*'); return;
      case kOpRecno: SetNumber(v, recno); return;
      case kOpNeg: Eval(n.arg[0], &a); SetNumber(v, -a.number); return;
      case kOpNot: Eval(n.arg[0], &a); SetLogical(v, !a.logical); return;
      case kOpAnd:
        Eval(n.arg[0], &a);
        if (!a.logical) return SetLogical(v, false);
        Eval(n.arg[1], &b);
        return SetLogical(v, b.logical);
      case kOpOr:
        Eval(n.arg[0], &a);
        if (a.logical) return SetLogical(v, true);
        Eval(n.arg[1], &b);
        return SetLogical(v, b.logical);
      default: break;
    }
    Eval(n.arg[0], &a);
    if (n.arg[1] >= 0 && n.op != kOpIif) Eval(n.arg[1], &b);
    switch (n.op) {
      case kOpAdd: case kOpSub:
        if (n.type == kExprText) {
          // a - b moves a's trailing blanks behind b.
          uint16_t keep = n.op == kOpSub ? TrimmedLength(a) : a.length;
          uint16_t moved = static_cast<uint16_t>(a.length - keep);
          a.length = keep;
          for (uint16_t i = 0; i < b.length && a.length < kExprTextMax; ++i) a.text[a.length++] = b.text[i];
          PadText(&a, static_cast<uint16_t>(a.length + moved));
          return SetText(v, a.text, a.length);
        }
        SetNumber(v, n.op == kOpAdd ? a.number + b.number : a.number - b.number);
        v->type = n.type;
        if (n.type == kExprDate && a.number == 0 && a.type == kExprDate) v->number = 0;
        return;
      case kOpMul: return SetNumber(v, a.number * b.number);
      case kOpDiv: return SetNumber(v, b.number == 0 ? 0 : a.number / b.number);
      case kOpEq: case kOpExact: case kOpNe: case kOpLt: case kOpGt: case kOpLe: case kOpGe:
      case kOpContains:
        return SetLogical(v, Relation(n.op, a, b));
      case kOpUpper: case kOpLower:
        for (uint16_t i = 0; i < a.length; ++i) {
          char ch = a.text[i];
          if (n.op == kOpUpper && ch >= 'a' && ch <= 'z') a.text[i] = static_cast<char>(ch - 32);
          if (n.op == kOpLower && ch >= 'A' && ch <= 'Z') a.text[i] = static_cast<char>(ch + 32);
        }
        return SetText(v, a.text, a.length);
      case kOpLeft: {
        int32_t k = Whole(b.number);
        k = k < 0 ? 0 : (k > a.length ? a.length : k);
        return SetText(v, a.text, k);
      }
      case kOpRight: {
        int32_t k = Whole(b.number);
        k = k < 0 ? 0 : (k > a.length ? a.length : k);
        return SetText(v, a.text + a.length - k, k);
      }
      case kOpSubstr: {
        int32_t start = Whole(b.number);
        if (start < 1) start = 1;
        int32_t rest = start > a.length ? 0 : a.length - start + 1;
        int32_t k = rest;
        if (n.arg[2] >= 0) {
          Eval(n.arg[2], &c);
          k = Whole(c.number);
          k = k < 0 ? 0 : (k > rest ? rest : k);
        }
        // A start past the text gives the empty text (and no pointer past it).
        return SetText(v, rest == 0 ? a.text : a.text + start - 1, k);
      }
      case kOpStr: {
        int32_t width = n.width;
        int32_t decimals = 0;
        if (n.arg[1] >= 0) width = Whole(b.number);
        if (n.arg[2] >= 0) {
          Eval(n.arg[2], &c);
          decimals = Whole(c.number);
        }
        return Str(v, a.number, width, decimals);
      }
      case kOpDtos: case kOpDtoc: {
        if (!(a.number > 0 && a.number < 1e8)) {
          SetText(v, "        ", 8);
          return;
        }
        int32_t y, m, d;
        CalendarDate(static_cast<int32_t>(a.number), &y, &m, &d);
        char out[16];
        auto two = [](char* at, int32_t x) {
          at[0] = static_cast<char>('0' + x / 10 % 10);
          at[1] = static_cast<char>('0' + x % 10);
        };
        if (n.op == kOpDtos) {
          two(out, y / 100);
          two(out + 2, y % 100);
          two(out + 4, m);
          two(out + 6, d);
        } else {
          two(out, m);
          out[2] = '/';
          two(out + 3, d);
          out[5] = '/';
          two(out + 6, y % 100);
        }
        return SetText(v, out, 8);
      }
      case kOpTrim: return SetText(v, a.text, TrimmedLength(a));
      case kOpLtrim: case kOpAlltrim: {
        uint16_t from = 0;
        while (from < a.length && a.text[from] == ' ') ++from;
        uint16_t to = n.op == kOpAlltrim ? TrimmedLength(a) : a.length;
        if (to < from) to = from;
        return SetText(v, a.text + from, to - from);
      }
      case kOpPadl: case kOpPadr: {
        int32_t width = Whole(b.number);
        if (width < 0) width = 0;
        if (width > static_cast<int32_t>(kExprTextMax)) width = kExprTextMax;
        char fill = ' ';
        if (n.arg[2] >= 0) {
          Eval(n.arg[2], &c);
          if (c.length > 0) fill = c.text[0];
        }
        if (a.length >= width) return SetText(v, a.text, width);  // too long: cut at the right
        char out[kExprTextMax];
        int32_t pad = width - a.length;
        if (n.op == kOpPadl) {
          std::memset(out, fill, pad);
          std::memcpy(out + pad, a.text, a.length);
        } else {
          std::memcpy(out, a.text, a.length);
          std::memset(out + a.length, fill, pad);
        }
        return SetText(v, out, width);
      }
      case kOpVal: {
        char text[kExprTextMax + 1];
        uint16_t from = 0;
        while (from < a.length && a.text[from] == ' ') ++from;
        uint16_t to = from;
        if (to < a.length && (a.text[to] == '-' || a.text[to] == '+')) ++to;
        while (to < a.length && ((a.text[to] >= '0' && a.text[to] <= '9') || a.text[to] == '.')) ++to;
        std::memcpy(text, a.text + from, to - from);
        text[to - from] = '\0';
        double x = 0;
        const char* start = text[0] == '+' ? text + 1 : text;
        std::from_chars(start, text + (to - from), x);
        return SetNumber(v, x);
      }
      case kOpIif:
        Eval(a.logical ? n.arg[1] : n.arg[2], v);
        if (v->type == kExprText) PadText(v, n.width);
        return;
      default:
        return SetLogical(v, false);
    }
  }
};

}  // namespace

int CompileExpr(const DbfTable& table, const char* alias, const char* text, bool clipper, IndexExpr* e) {
  e->count = 0;
  e->poolUsed = 0;
  e->clipper = clipper ? 1 : 0;
  Parser parser{table, *e, alias, text};
  int16_t root = parser.Or();
  parser.Blanks();
  if (parser.code == kExprOk && (*parser.p != '\0' || root < 0)) parser.Fail(kExprSyntax);
  if (parser.code != kExprOk) return parser.code;
  e->root = static_cast<uint16_t>(root);
  e->type = e->nodes[root].type;
  e->width = e->nodes[root].width;
  return kExprOk;
}

void EvalExpr(const IndexExpr& e, const DbfTable& table, const uint8_t* record, uint32_t recno,
              ExprValue* out) {
  Evaluator ev{e, table, recno};
  ev.table.recordBuffer = const_cast<uint8_t*>(record);
  if (table.nullFlags != nullptr)
    ev.table.nullFlags = ev.table.recordBuffer + (table.nullFlags - table.recordBuffer);
  ev.table.bufferedRecord = recno;
  ev.Eval(static_cast<int16_t>(e.root), out);
}

int32_t JulianDay(int32_t year, int32_t month, int32_t day) {
  if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  const int32_t a = (14 - month) / 12;
  const int32_t y = year + 4800 - a;
  const int32_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void CalendarDate(int32_t julian, int32_t* year, int32_t* month, int32_t* day) {
  const int32_t a = julian + 32044;
  const int32_t b = (4 * a + 3) / 146097;
  const int32_t c = a - 146097 * b / 4;
  const int32_t d = (4 * c + 3) / 1461;
  const int32_t e = c - 1461 * d / 4;
  const int32_t m = (5 * e + 2) / 153;
  *day = e - (153 * m + 2) / 5 + 1;
  *month = m + 3 - 12 * (m / 10);
  *year = 100 * b + d - 4800 + m / 10;
}
