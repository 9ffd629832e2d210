#!/usr/bin/python3
# The interop test: tables written by Debian's python3-dbf (dBase III with
# .dbt, FoxPro 2 and Visual FoxPro with .fpt, with code pages, blank and null
# values, long texts and deleted records) read by the engine value for value
# through tabulor-dump; then the same tables changed through the engine
# (interop-edit: edit, append, deletion flags, memo grow and shrink, numbers
# refused) and read back by python3-dbf with exactly the expected values,
# every byte of the records and the descriptors not edited unchanged.
#
#   interop_test.py DUMP EDIT SCRATCH
#
# Exit code 0 when all agrees, 1 with the differences, 77 (skipped) when
# python3-dbf is not installed.
import datetime
import decimal
import os
import shutil
import subprocess
import sys
import warnings

warnings.simplefilter("ignore")
try:
    import dbf
except ImportError:
    print("python3-dbf is not installed: skipped")
    sys.exit(77)

DUMP, EDIT, SCRATCH = sys.argv[1:4]
failures = []


def fail(text):
    failures.append(text if len(text) < 400 else text[:400] + "...")


# ----------------------------------------------------------- the tables ---

LONG = "".join(chr(ord("a") + i % 26) for i in range(1500))   # three 512-byte blocks
TABLES = {
    "d3": dict(kind="db3", codepage="cp866",
               spec="name C(20); qty N(8,0); price N(10,2); born D; ok L; note M",
               rows=[("Иван", 12, 3.5, datetime.date(2001, 2, 3), True, "memo one"),
                     ("Bob", -7, 1234567.89, None, False, LONG),
                     ("Del", 0, 0, None, None, ""),
                     ("Ёжик в тумане", None, None, datetime.date(1999, 12, 31), None, "Ёж")],
               deleted=[3]),
    "fp": dict(kind="fp", codepage="cp1252",
               spec="name C(10); f F(12,4); n N(5,0); wide C(254); m M",
               rows=[("Café", 2.5, 17, "w" * 254, "fox memo"),
                     ("déjà vu", -0.0625, None, "", LONG),
                     ("gone", 1, 1, "x", "")],
               deleted=[3]),
    # The nullable fields lead: python3-dbf numbers the null bits by the
    # field's position, the engine gives bits to the nullable fields only, in
    # order (as Visual FoxPro does); both agree on this table.
    "vfp": dict(kind="vfp", codepage="cp1251",
                spec="z C(5) null; d D null; name C(200); n N(12,3); i I; b B; m M; g N(8,0)",
                rows=[(dbf.Null, dbf.Null, "Пётр", 1.25, 42, 0.1, "hello vfp", 77),
                      ("abc", datetime.date(1999, 12, 31), "x", -3, -1, 1e300, LONG, None),
                      ("", None, "deleted", 0, 0, -2.5, "", 0)],
                deleted=[3]),
}


def make(name, folder):
    d = TABLES[name]
    path = os.path.join(folder, name + ".dbf")
    t = dbf.Table(path, d["spec"], dbf_type=d["kind"], codepage=d["codepage"])
    t.open(dbf.READ_WRITE)
    for row in d["rows"]:
        t.append(row)
    for n in d["deleted"]:
        dbf.delete(t[n - 1])
    t.close()
    return path


def strip(value):
    return value.rstrip() if isinstance(value, str) else value


def read_back(path):
    """Every record as (deleted, {field: value}) through python3-dbf."""
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    names = t.field_names
    rows = [(dbf.is_deleted(r), {n: strip(r[n]) for n in names}) for r in t]
    info = {n: t.field_info(n) for n in names}
    codepage = t.codepage.name if hasattr(t.codepage, "name") else str(t.codepage)
    t.close()
    return names, info, rows


# ------------------------------------------------------ the engine's view ---

def unescape(text):
    out = bytearray()
    i = 0
    raw = text.encode("latin-1")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):
            n = raw[i + 1]
            if n == ord("t"):
                out.append(9); i += 2; continue
            if n == 0x5C:
                out.append(0x5C); i += 2; continue
            if n == ord("x"):
                out.append(int(raw[i + 2:i + 4], 16)); i += 4; continue
        out.append(c)
        i += 1
    return bytes(out)


def dump(path):
    """Header lines, and the records as (flag, [field bytes], {memo: bytes})."""
    run = subprocess.run([DUMP, "--memo", path], capture_output=True)
    if run.returncode != 0:
        fail("%s: tabulor-dump answers %d: %s" % (path, run.returncode, run.stderr.decode("latin-1")))
        return [], []
    header, records = [], []
    for line in run.stdout.decode("latin-1").split("\n"):
        if not line:
            continue
        if line.startswith("  memo "):
            rest = line[len("  memo "):]
            name, _, value = rest.partition(": ")
            records[-1][2][name.split(" ")[0].lower()] = unescape(value)
        elif line[0] in " *" and "\t" in line:
            parts = line.split("\t")
            records.append((parts[0], [unescape(p) for p in parts[1:]], {}))
        else:
            header.append(line)
    return header, records


def same(kind, shown, memo, value, codepage):
    """Does the engine's text for a field equal python3-dbf's value?"""
    text = shown.decode(codepage)
    if value is dbf.Null:
        return text == "Null"
    if value is None:
        # Blank, or the null flag.
        return text.strip() in ("", "Null", "?") or (kind == "M" and memo in (None, b""))
    if kind == "C":
        return text == value.rstrip()
    if kind in "NF":
        return decimal.Decimal(text.strip()) == decimal.Decimal(str(value))
    if kind == "I":
        return int(text) == value
    if kind == "B":
        return float(text) == value and repr(value) == text  # the shortest round-trip text
    if kind == "D":
        return text == value.strftime("%Y%m%d")
    if kind == "L":
        return text == ("T" if value else "F")
    if kind == "M":
        return (memo or b"").decode(codepage) == value
    return True


def compare(path, codepage, expect_rows=None):
    """The engine's dump against python3-dbf's reading of the same file."""
    names, info, rows = read_back(path)
    header, records = dump(path)
    if "layout: standard" not in header:
        fail("%s: not read in the standard layout: %s" % (path, header))
    if len(records) != len(rows):
        fail("%s: %d records in the dump, %d in python3-dbf" % (path, len(records), len(rows)))
    for n, ((flag, shown, memos), (deleted, values)) in enumerate(zip(records, rows), 1):
        if (flag == "*") != deleted:
            fail("%s record %d: deletion flag %r, python3-dbf %r" % (path, n, flag, deleted))
        for i, name in enumerate(names):
            kind = chr(info[name][0])
            if not same(kind, shown[i], memos.get(name), values[name], codepage):
                fail("%s record %d %s: engine %r, python3-dbf %r" % (path, n, name, shown[i], values[name]))
    if expect_rows is not None:
        for n, expected in enumerate(expect_rows, 1):
            deleted, values = rows[n - 1] if n <= len(rows) else (None, {})
            for name, value in expected[1].items():
                got = values.get(name)
                if (got is dbf.Null) != (value is dbf.Null):
                    fail("%s record %d %s: python3-dbf reads %r, expected %r" % (path, n, name, got, value))
                elif value is dbf.Null:
                    continue
                elif got != value and not (isinstance(value, float) and got == decimal.Decimal(str(value))):
                    fail("%s record %d %s: python3-dbf reads %r, expected %r" % (path, n, name, got, value))
            if deleted != expected[0]:
                fail("%s record %d: deleted %r, expected %r" % (path, n, deleted, expected[0]))
        if len(rows) != len(expect_rows):
            fail("%s: %d records, expected %d" % (path, len(rows), len(expect_rows)))


# ----------------------------------------------------------- the changes ---

def hexof(text, codepage):
    return text.encode(codepage).hex()


def steps_and_expectation(name, rows):
    """The interop-edit steps for a table and the values they must give."""
    cp = TABLES[name]["codepage"]
    expect = [(d, dict(v)) for d, v in rows]
    if name == "d3":
        steps = ["set:1:NAME:" + hexof("Пётр", cp), "set:2:QTY:" + hexof("123", cp),
                 "set:1:PRICE:" + hexof("-0.5", cp), "set:1:BORN:" + hexof("19990101", cp),
                 "set:2:OK:" + hexof("T", cp),
                 "refuse:1:QTY:" + hexof("123456789", cp), "refuse:1:PRICE:" + hexof("1.234", cp),
                 "refuse:1:PRICE:" + hexof("12a", cp),
                 "delete:1", "undelete:3", "append", "set:5:NAME:" + hexof("New", cp),
                 "set:5:QTY:" + hexof("-5", cp),
                 "memo:1:NOTE:" + hexof("z" * 2000, cp), "memo:2:NOTE:" + hexof("short", cp),
                 "memo:5:NOTE:" + hexof("fresh", cp)]
        expect[0] = (True, dict(expect[0][1], name="Пётр", price=-0.5, born=datetime.date(1999, 1, 1), note="z" * 2000))
        expect[1] = (False, dict(expect[1][1], qty=123, ok=True, note="short"))
        expect[2] = (False, expect[2][1])
        expect.append((False, dict(name="New", qty=-5, price=None, born=None, ok=None, note="fresh")))
        touched = {1, 2, 3}
    elif name == "fp":
        steps = ["set:1:F:" + hexof("-12.125", cp), "set:2:N:" + hexof("99999", cp),
                 "refuse:2:N:" + hexof("100000", cp), "set:2:WIDE:" + hexof("é" * 254, cp),
                 "memo:1:M:" + hexof("grown " * 300 + "end", cp), "memo:2:M:" + hexof("shrunk", cp), "append",
                 "set:4:NAME:" + hexof("Noël", cp)]
        expect[0] = (False, dict(expect[0][1], f=-12.125, m="grown " * 300 + "end"))
        expect[1] = (False, dict(expect[1][1], n=99999, wide="é" * 254, m="shrunk"))
        expect.append((False, dict(name="Noël", f=None, n=None, wide="", m="")))
        touched = {1, 2}
    else:
        steps = ["set:1:B:" + hexof("0.30000000000000004", cp), "set:1:I:" + hexof("-77", cp),
                 "set:2:N:" + hexof("99999999.999", cp), "refuse:2:N:" + hexof("999999999.999", cp),
                 "refuse:2:B:" + hexof("1,5", cp), "set:1:NAME:" + hexof("Щука", cp),
                 "set:1:Z:" + hexof("ok", cp), "set:1:D:" + hexof("", cp),
                 "memo:1:M:" + hexof("Ж" * 700, cp), "memo:2:M:" + hexof("small", cp), "delete:2"]
        expect[0] = (False, dict(expect[0][1], b=0.30000000000000004, i=-77, name="Щука", z="ok", d=None, m="Ж" * 700))
        expect[1] = (True, dict(expect[1][1], n=99999999.999, m="small"))
        touched = {1, 2}
    return steps, expect, touched


def record_bytes(path):
    with open(path, "rb") as f:
        data = f.read()
    header_length = int.from_bytes(data[8:10], "little")
    record_length = int.from_bytes(data[10:12], "little")
    count = int.from_bytes(data[4:8], "little")
    records = [data[header_length + i * record_length:header_length + (i + 1) * record_length] for i in range(count)]
    return data[:4] + data[8:header_length], records


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    written = os.path.join(SCRATCH, "written")
    changed = os.path.join(SCRATCH, "changed")
    os.makedirs(written)
    os.makedirs(changed)
    for name in TABLES:
        cp = TABLES[name]["codepage"]
        path = make(name, written)
        compare(path, cp)

        for f in os.listdir(written):
            if f.startswith(name + "."):
                shutil.copy(os.path.join(written, f), changed)
        target = os.path.join(changed, name + ".dbf")
        _, _, rows = read_back(path)
        steps, expect, touched = steps_and_expectation(name, rows)
        run = subprocess.run([EDIT, target] + steps, capture_output=True)
        if run.returncode != 0:
            fail("%s: interop-edit: %s" % (name, run.stderr.decode("latin-1")))
            continue
        compare(target, cp, expect)
        # Nothing else changed: the header (but the record count),
        # the descriptors and every record not edited are byte for byte the same.
        before_header, before = record_bytes(path)
        after_header, after = record_bytes(target)
        if before_header != after_header:
            fail("%s: the header or the descriptors changed" % name)
        for n, (old, new) in enumerate(zip(before, after), 1):
            if n not in touched and old != new:
                fail("%s record %d changed: %r -> %r" % (name, n, old, new))

    for text in failures:
        print(text)
    print("%d differences" % len(failures))
    return 1 if failures else 0


sys.exit(main())
