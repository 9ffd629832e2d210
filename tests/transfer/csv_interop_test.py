#!/usr/bin/python3
# The CSV interop test: a table whose texts hold commas, semicolons, quotes,
# line breaks, leading blanks, Cyrillic and empty values (written by
# python3-dbf, a dBase III table in code page 1251 with its memo file) is
# exported to CSV through the scripted host (transfer-tool: F9, the .csv
# format), and the file is read back
#  - by python's csv module and by pandas, with exactly the table's values,
#    in UTF-8 with commas and in UTF-8 with a byte-order mark and semicolons;
#  - by LibreOffice (headless, where it is installed), which turns the file
#    into a CSV of its own that python's csv module reads the same values
#    from;
# and a CSV file written by python's csv module is imported into a table of
# the same fields (Shift+F9), python3-dbf reading the same values.
#
#   csv_interop_test.py TOOL MODULE SCRATCH
#
# Exit code 0 when all agrees, 1 with the differences, 77 (skipped) without
# python3-dbf or pandas.
import csv
import datetime
import decimal
import os
import shutil
import struct
import subprocess
import sys
import warnings

warnings.simplefilter("ignore")
try:
    import dbf
    import pandas
except ImportError as missing:
    print("%s is not installed: skipped" % missing.name)
    sys.exit(77)

TOOL, MODULE, SCRATCH = sys.argv[1:4]
failures = []


def fail(text):
    failures.append(text if len(text) < 600 else text[:600] + "...")


def run(args):
    done = subprocess.run(args, capture_output=True)
    if done.returncode != 0:
        fail("%s failed:\n%s" % (" ".join(args[2:]), done.stderr.decode("utf-8", "replace")))
        return False
    return True


TITLES = ["TEXT", "QTY", "BORN", "OK", "NOTE"]
SPEC = "text C(60); qty N(8,2); born D; ok L; note M"
ROWS = [
    ("Smith, John", decimal.Decimal("12.50"), datetime.date(2024, 2, 29), True, "He said \"hi\"\r\nbye"),
    ("a;b", decimal.Decimal("-0.50"), None, False, ""),
    ("\"quoted\" start", decimal.Decimal("0.00"), datetime.date(1999, 12, 31), True, "x"),
    ("line1\r\nline2", decimal.Decimal("99999.99"), datetime.date(2000, 1, 1), False, "semi; colon, comma"),
    ("  leading blanks", decimal.Decimal("1.00"), datetime.date(2024, 1, 2), True, "  indented\nsecond line"),
    ("", decimal.Decimal("2.00"), datetime.date(2024, 1, 3), False, ""),
    ("Привет, мир; «ёлка»", decimal.Decimal("3.25"), datetime.date(2024, 1, 4), True, "Съешь же ещё этих мягких булок"),
]


def as_text(row):
    """The CSV values of a row, as the export writes them."""
    text, qty, born, ok, note = row
    return [text, "%.2f" % qty, born.isoformat() if born else "", "T" if ok else "F", note]


EXPECTED = [as_text(r) for r in ROWS]


def text_fields(path):
    """The TEXT field's bytes of every record, read from the file: python3-dbf
    drops the leading blanks of character fields both ways."""
    raw = open(path, "rb").read()
    count, header, record = struct.unpack("<IHH", raw[4:12])
    return [raw[header + i * record + 1:header + i * record + 61] for i in range(count)]


def make_table(path, rows):
    t = dbf.Table(path, SPEC, dbf_type="db3", codepage="cp1251")
    t.open(dbf.READ_WRITE)
    for text, qty, born, ok, note in rows:
        t.append((text, qty, born, ok, note))
    t.close()
    # The texts as they are, leading blanks included.
    raw = bytearray(open(path, "rb").read())
    count, header, record = struct.unpack("<IHH", raw[4:12])
    for i, row in enumerate(rows):
        at = header + i * record + 1
        raw[at:at + 60] = row[0].encode("cp1251").ljust(60)
    open(path, "wb").write(raw)


def table_values(path):
    """Every record's values as text, in the export's forms."""
    t = dbf.Table(path, codepage="cp1251")
    t.open(dbf.READ_ONLY)
    rows = []
    for r, text in zip(t, text_fields(path)):
        qty = r["qty"]
        rows.append([text.decode("cp1251").rstrip(), "%.2f" % qty if qty is not None else "",
                     r["born"].isoformat() if r["born"] else "", "T" if r["ok"] else "F", r["note"].rstrip()])
    t.close()
    return rows


def read_csv(path, encoding, delimiter):
    with open(path, encoding=encoding, newline="") as f:
        return list(csv.reader(f, delimiter=delimiter))


def read_pandas(path, encoding, delimiter):
    frame = pandas.read_csv(path, sep=delimiter, encoding=encoding, dtype=str, keep_default_na=False)
    return [list(frame.columns)] + frame.values.tolist()


def compare(what, got):
    if got != [TITLES] + EXPECTED:
        fail("%s reads:\n%r\nthe table holds:\n%r" % (what, got, [TITLES] + EXPECTED))


def libreoffice(source, folder):
    """The file through LibreOffice Calc and back to CSV (comma, UTF-8), or
    None when no LibreOffice is installed."""
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office:
        print("LibreOffice is not installed: its reading is not tried")
        return None
    out = os.path.join(folder, "calc")
    os.makedirs(out, exist_ok=True)
    profile = "file://" + os.path.join(folder, "office-profile")
    # Input: comma, quote, UTF-8 (76), from line 1; output the same.
    done = subprocess.run([office, "-env:UserInstallation=" + profile, "--headless", "--infilter=CSV:44,34,76,1",
                           "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
                           "--outdir", out, source], capture_output=True, timeout=300)
    result = os.path.join(out, os.path.basename(source))
    if done.returncode != 0 or not os.path.exists(result):
        fail("LibreOffice did not convert %s: %s" % (source, done.stderr.decode("utf-8", "replace")))
        return None
    return result


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    table = os.path.join(SCRATCH, "words.dbf")
    make_table(table, ROWS)

    plain = os.path.join(SCRATCH, "plain")
    if run([TOOL, MODULE, table, "export", plain, "csv"]):
        raw = open(plain + ".csv", "rb").read()
        if raw.startswith(b"\xef\xbb\xbf"):
            fail("UTF-8 without a mark starts with one")
        compare("python's csv module (comma, UTF-8)", read_csv(plain + ".csv", "utf-8", ","))
        compare("pandas (comma, UTF-8)", read_pandas(plain + ".csv", "utf-8", ","))
        calc = libreoffice(plain + ".csv", SCRATCH)
        if calc:
            # Calc keeps numbers as numbers (12.5) and ends lines inside a
            # value with LF: the same values.
            def same(rows):
                return [[decimal.Decimal(v) if i == 1 and v and v != "QTY" else v.replace("\r\n", "\n")
                         for i, v in enumerate(row)] for row in rows]
            got = same(read_csv(calc, "utf-8", ","))
            if got != same([TITLES] + EXPECTED):
                fail("LibreOffice Calc reads:\n%r\nthe table holds:\n%r" % (got, same([TITLES] + EXPECTED)))

    marked = os.path.join(SCRATCH, "marked")
    if run([TOOL, MODULE, table, "export", marked, "csv", "bom", "semicolon"]):
        if not open(marked + ".csv", "rb").read().startswith(b"\xef\xbb\xbf"):
            fail("UTF-8 with its mark has none")
        compare("python's csv module (semicolon, UTF-8 with its mark)", read_csv(marked + ".csv", "utf-8-sig", ";"))
        compare("pandas (semicolon, UTF-8 with its mark)", read_pandas(marked + ".csv", "utf-8-sig", ";"))

    # A file python's csv module writes, imported into an empty table.
    written = os.path.join(SCRATCH, "written.csv")
    with open(written, "w", encoding="utf-8", newline="") as f:
        out = csv.writer(f)
        out.writerow([t.lower() for t in TITLES])
        out.writerows(EXPECTED)
    # A table without records opens on its information: it holds one.
    empty = os.path.join(SCRATCH, "target.dbf")
    make_table(empty, [("first", decimal.Decimal("0"), None, False, "")])
    if run([TOOL, MODULE, empty, "import", written]):
        got = table_values(empty)[1:]
        if got != EXPECTED:
            fail("the import of python's CSV holds:\n%r\npython wrote:\n%r" % (got, EXPECTED))

    for f in failures:
        print("FAIL:", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


sys.exit(main())
