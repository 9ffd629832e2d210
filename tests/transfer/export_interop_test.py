#!/usr/bin/python3
# The export interop test: the DBF export run through the scripted host
# (transfer-tool: F9, the .dbf format, Save), its results read by Debian's
# python3-dbf.
#  - Tables python3-dbf writes (dBase III with .dbt, Visual FoxPro with .fpt)
#    exported as they are: python3-dbf reads the same values and memos from
#    the export as from the source.
#  - Tables in this system's own layout (written here byte by byte: counted
#    C text, binary N of length 8 and M, B times, T of 14 digits) exported
#    with "standard layout": python3-dbf reads every value and memo as the
#    source holds it, and every T field has the standard 8 bytes.
#  - Code pages: 866 and 1251 tables exported as they are; a 1251 table with
#    the charset <<Dos>> (the new table marked 866, memos converted too);
#    a CP1251 table as GDAL writes it (mark 0, .cpg) read back by ogrinfo.
#
#   export_interop_test.py DUMP TOOL MODULE SCRATCH
#
# Run with TZ=UTC (the B times are shown in local time). Exit code 0 when all
# agrees, 1 with the differences, 77 (skipped) without python3-dbf.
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
except ImportError:
    print("python3-dbf is not installed: skipped")
    sys.exit(77)

DUMP, TOOL, MODULE, SCRATCH = sys.argv[1:5]
failures = []


def fail(text):
    failures.append(text if len(text) < 400 else text[:400] + "...")


def export(table, target, standard, option=None):
    args = [TOOL, MODULE, table, "export", target, "dbf"] + (["standard"] if standard else []) + ([option] if option else [])
    run = subprocess.run(args, capture_output=True)
    if run.returncode != 0:
        fail("%s: the export failed:\n%s" % (table, run.stderr.decode("latin-1")))
        return False
    return True


def read(path, codepage=None):
    """Every record's values (deleted ones left out, as the export's default
    skips them), trailing blanks of text dropped."""
    t = dbf.Table(path, codepage=codepage) if codepage else dbf.Table(path)
    t.open(dbf.READ_ONLY)
    rows = [[v.rstrip() if isinstance(v, str) else v for v in (r[n] for n in t.field_names)]
            for r in t if not dbf.is_deleted(r)]
    names = list(t.field_names)
    t.close()
    return names, rows


def memo_file(target, extension):
    if not os.path.exists(target + extension):
        fail("%s: no memo file %s beside it" % (target, extension))


# ------------------------------------------------ tables python3-dbf writes ---

LONG = "".join(chr(ord("a") + i % 26) for i in range(1500))
STANDARD = {
    "pd3": dict(kind="db3", codepage="cp437", memo=".dbt",
                spec="name C(20); qty N(8,0); price N(10,2); born D; ok L; note M",
                rows=[("Anna", 12, 3.5, datetime.date(2001, 2, 3), True, "memo one"),
                      ("Bob", -7, 1234567.89, None, False, LONG),
                      ("Cid", 0, 0, None, None, "")]),
    "pvfp": dict(kind="vfp", codepage="cp1252", memo=".fpt",
                 # python3-dbf numbers the null bits by the field's position,
                 # the standard by the nullable fields alone: they agree when
                 # the nullable fields lead.
                 spec="d D null; name C(30); n N(12,3); i I; b B; m M",
                 rows=[(dbf.Null, "Café", 1.25, 42, 0.1, "hello vfp"),
                       (datetime.date(1999, 12, 31), "x", -3, -1, 1e300, LONG),
                       (None, "", 0, 0, -2.5, "")]),
    # Tables in the Cyrillic pages, text and memos in their letters.
    "p866": dict(kind="db3", codepage="cp866", memo=".dbt",
                 spec="name C(20); note M",
                 rows=[("Иванов Иван", "Привет из 866"), ("Пётр Ёжиков", "Ёлка №1")]),
    "p1251": dict(kind="vfp", codepage="cp1251", memo=".fpt",
                  spec="name C(20); note M",
                  rows=[("Иванов Иван", "«Привет» из 1251 €"), ("Пётр Ёжиков", "Ёлка №1")]),
}


def make_standard(name, folder):
    d = STANDARD[name]
    path = os.path.join(folder, name + ".dbf")
    t = dbf.Table(path, d["spec"], dbf_type=d["kind"], codepage=d["codepage"])
    t.open(dbf.READ_WRITE)
    for row in d["rows"]:
        t.append(row)
    t.close()
    return path


def standard_tables(folder):
    for name, d in STANDARD.items():
        source = make_standard(name, folder)
        target = os.path.join(folder, name + "_out")
        if not export(source, target, False):
            continue
        memo_file(target, d["memo"])
        want = read(source)
        got = read(target + ".dbf")
        if got != want:
            fail("%s: python3-dbf reads the export as %r, the source as %r" % (name, got, want))


# ------------------------------------ tables in this system's own layout ---

def julian(day):
    return day.toordinal() + 1721425


def system_table(path, version, fields, rows, memo_kind):
    """Writes a table in this system's layout and its memo file. fields:
    (name, type, length, decimals, nullable); rows: Python values, a memo
    as its text. Answers nothing; the memo file goes beside path."""
    nullable = [f for f in fields if f[4]]
    all_fields = list(fields) + ([("_NullFlags", "0", 1, 0, False)] if nullable else [])
    record_length = 1 + sum(f[2] for f in all_fields)
    header_length = 32 + 32 * len(all_fields) + 1
    block = 64 if memo_kind == "fpt" else 512
    memo = bytearray(512)

    def add_memo(text):
        nonlocal memo
        at = (len(memo) + block - 1) // block
        memo += b"\0" * (at * block - len(memo))
        raw = text.encode("ascii")
        if memo_kind == "fpt":
            memo += struct.pack(">II", 1, len(raw)) + raw
        else:
            memo += raw + b"\x1a\x1a"
        memo += b"\0" * ((-len(memo)) % block)
        return at

    out = bytearray(struct.pack("<BBBBIHH", version, 124, 1, 31, len(rows), header_length, record_length))
    out += b"\0" * 20
    offset = 1
    for name, kind, length, decimals, null in all_fields:
        flags = 0x05 if kind == "0" else (0x02 if null else 0)
        out += name.encode().ljust(11, b"\0") + kind.encode() + struct.pack("<IHBB", offset, length, decimals, flags)
        out += b"\0" * 12
        offset += length
    out += b"\x0d"
    for row in rows:
        rec = bytearray(b" ")
        bits, bit = 0, 1
        for (name, kind, length, decimals, null), value in zip(fields, row):
            if null:
                if value is None:
                    bits |= bit
                bit <<= 1
            if kind == "C":
                text = (value or "").encode("ascii")
                rec += struct.pack(">H", len(text)) + text.ljust(length - 2)
            elif kind == "N" and length == 8:
                rec += struct.pack("<q", value or 0)
            elif kind == "N":
                rec += ("%*.*f" % (length, decimals, value) if value is not None else "").rjust(length).encode()
            elif kind == "D":
                rec += value.strftime("%Y%m%d").encode() if value else b" " * 8
            elif kind == "L":
                rec += b"T" if value else b"F"
            elif kind == "I":
                rec += struct.pack("<i", value)
            elif kind == "B":
                rec += struct.pack("<d", value)
            elif kind == "M":
                rec += struct.pack("<q", add_memo(value) if value is not None else 0)
            elif kind == "T" and length == 14:
                # the digits yyyymmddhhmmss; None blanks, ZEROS zeros
                rec += value.strftime("%Y%m%d%H%M%S").encode() if isinstance(value, datetime.datetime) else \
                    (b"0" if value == ZEROS else b" ") * 14
            elif kind == "T":
                ms = ((value.hour * 60 + value.minute) * 60 + value.second) * 1000
                rec += struct.pack("<II", julian(value.date()), ms)
        if nullable:
            rec += bytes([bits])
        out += rec
    with open(path, "wb") as f:
        f.write(out)
    next_free = (len(memo) + block - 1) // block
    if memo_kind == "fpt":
        memo[0:4] = struct.pack(">I", next_free)
        memo[6:8] = struct.pack(">H", block)
    else:
        memo[0:4] = struct.pack("<I", next_free)
    with open(path[:-4] + "." + memo_kind, "wb") as f:
        f.write(memo)


WHEN = datetime.datetime(2023, 5, 30, 20, 3, 14)
LEAP = datetime.datetime(2024, 2, 29, 23, 59, 59)
ZEROS = "zeros"
SYSTEM = {
    # Only C, N, D, L and M: a dBase III table with its .dbt.
    "sd3": dict(version=0x83, memo="dbt", out_memo=".dbt", out_version=0x83,
                fields=[("NAME", "C", 22, 0, False), ("BIG", "N", 8, 0, False), ("PRICE", "N", 10, 2, False),
                        ("BORN", "D", 8, 0, False), ("OK", "L", 1, 0, False), ("NOTE", "M", 8, 0, False)],
                rows=[["Anna Keller", 42, 3.5, datetime.date(2001, 2, 3), True, "memo one"],
                      ["  lead", -9223372036854775808, -123456.25, None, False, None],
                      ["", 9223372036854775807, 0.0, datetime.date(1999, 12, 31), True, LONG]],
                expect=lambda r: [r[0].rstrip(), r[1], decimal.Decimal("%.2f" % r[2]), r[3], r[4],
                                  r[5] if r[5] is not None else ""]),
    # B times, T times of both lengths, integers and null values: a Visual
    # FoxPro table with its .fpt; the T of 14 digits becomes the 8-byte T.
    "svfp": dict(version=0x30, memo="fpt", out_memo=".fpt", out_version=0x30,
                 # The nullable fields lead, as for the table above.
                 fields=[("AMOUNT", "N", 10, 2, True), ("SERIAL", "N", 8, 0, True), ("NAME", "C", 12, 0, False),
                         ("SEEN", "B", 8, 0, False), ("CODE", "I", 4, 0, False), ("STAMP", "T", 8, 0, False),
                         ("DONE", "T", 14, 0, False), ("NOTE", "M", 8, 0, False)],
                 rows=[[12.5, 1000000007, "x", 1685476994.25, -7, WHEN, LEAP, "vfp memo"],
                       [None, None, "y", 0.0, 2147483647, WHEN, None, None],
                       [-0.5, -5, "zz", 86399.0, 0, WHEN, ZEROS, LONG]],
                 expect=lambda r: [dbf.Null if r[0] is None else decimal.Decimal("%.2f" % r[0]),
                                   dbf.Null if r[1] is None else r[1], r[2],
                                   datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=r[3]), r[4], r[5],
                                   r[6] if isinstance(r[6], datetime.datetime) else None,
                                   r[7] if r[7] is not None else ""]),
}


def descriptors(path):
    """The type letter and length of each field descriptor of a table."""
    with open(path, "rb") as f:
        data = f.read()
    out = []
    for at in range(32, len(data) - 32, 32):
        if data[at] == 0x0D:
            break
        out.append((chr(data[at + 11]), data[at + 16]))
    return out


def is_null(v):
    return type(v) is type(dbf.Null)


def as_number(v):
    return decimal.Decimal(str(v)) if isinstance(v, (int, float, decimal.Decimal)) else v


def system_tables(folder):
    for name, d in SYSTEM.items():
        source = os.path.join(folder, name + ".dbf")
        system_table(source, d["version"], d["fields"], d["rows"], d["memo"])
        dumped = subprocess.run([DUMP, source], capture_output=True).stdout.decode("latin-1")
        if "layout: standard" in dumped:
            fail("%s: the fixture is read in the standard layout" % name)
        target = os.path.join(folder, name + "_out")
        if not export(source, target, True):
            continue
        memo_file(target, d["out_memo"])
        with open(target + ".dbf", "rb") as f:
            version = f.read(1)[0]
        if version != d["out_version"]:
            fail("%s: version %02X, expected %02X" % (name, version, d["out_version"]))
        names, rows = read(target + ".dbf")
        if names != [f[0].lower() for f in d["fields"]]:
            fail("%s: fields %r" % (name, names))
        for field, (kind, length) in zip(d["fields"], descriptors(target + ".dbf")):
            if kind == "T" and length != 8:
                fail("%s %s: a T of length %d in the standard layout" % (name, field[0], length))
        for n, (row, source_row) in enumerate(zip(rows, d["rows"]), 1):
            want = d["expect"](source_row)
            for field, got, value in zip(d["fields"], row, want):
                same = got == value or (got is None and value in ("", None)) or \
                    (not isinstance(value, (str, datetime.date)) and not is_null(value) and
                     as_number(got) == as_number(value))
                if is_null(value) or is_null(got):
                    same = is_null(value) and is_null(got)
                if not same:
                    fail("%s record %d %s: python3-dbf reads %r, expected %r" % (name, n, field[0], got, value))
        if len(rows) != len(d["rows"]):
            fail("%s: %d records, expected %d" % (name, len(rows), len(d["rows"])))


# ------------------------------------------------------------ code pages ---

def header_mark(path):
    with open(path, "rb") as f:
        return f.read(32)[29]


def converted_to_dos(folder):
    """The charset <<Dos>> from a 1251 table on a host given no code pages
    (its screen then 866): the export's text and memos are 866, its mark says
    so, and python3-dbf reads the same letters as from the source."""
    source = os.path.join(folder, "p1251.dbf")
    target = os.path.join(folder, "p1251_dos")
    t = dbf.Table(source)
    t.open(dbf.READ_WRITE)
    for r in t:  # «» and € have no place in 866: letters only
        dbf.write(r, note=r.note.replace("«", "").replace("»", "").replace(" €", ""))
    t.close()
    if not export(source, target, False, "dos"):
        return
    if header_mark(target + ".dbf") != 0x65:
        fail("p1251_dos: mark %02X, expected 65 (866)" % header_mark(target + ".dbf"))
    got, want = read(target + ".dbf"), read(source)
    if got != want:
        fail("p1251_dos: python3-dbf reads %r, the source %r" % (got, want))


def gdal_table(folder):
    """A CP1251 table as GDAL writes it (mark 0 and a .cpg) exported as it is:
    the export carries a .cpg and the mark of 1251, and ogrinfo reads its
    letters as the source's."""
    if not shutil.which("ogr2ogr") or not shutil.which("ogrinfo"):
        print("GDAL is not installed: the GDAL table is left out")
        return
    csv = os.path.join(folder, "gdal.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("name,city\nИванов Иван,Москва\nПётр Ёжиков,Тверь\n")
    source = os.path.join(folder, "gdal.dbf")
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", source, csv, "-lco", "ENCODING=CP1251"], capture_output=True)
    if not os.path.exists(os.path.join(folder, "gdal.cpg")) or header_mark(source) != 0:
        fail("gdal.dbf: GDAL wrote no .cpg or a mark")
        return
    target = os.path.join(folder, "gdal_out")
    if not export(source, target, False):
        return
    cpg = open(target + ".cpg").read() if os.path.exists(target + ".cpg") else None
    if cpg != "CP1251" or header_mark(target + ".dbf") != 0xC9:
        fail("gdal_out: .cpg %r, mark %02X" % (cpg, header_mark(target + ".dbf")))
    shown = subprocess.run(["ogrinfo", "-q", "-al", target + ".dbf"], capture_output=True).stdout.decode("utf-8")
    for text in ("name (String) = Иванов Иван", "city (String) = Москва", "name (String) = Пётр Ёжиков"):
        if text not in shown:
            fail("gdal_out: ogrinfo does not show %r:\n%s" % (text, shown))


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    standard_tables(SCRATCH)
    system_tables(SCRATCH)
    converted_to_dos(SCRATCH)
    gdal_table(SCRATCH)
    for line in failures:
        print(line)
    print("%d failures" % len(failures))
    return 1 if failures else 0


sys.exit(main())
