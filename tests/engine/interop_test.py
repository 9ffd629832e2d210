#!/usr/bin/python3
# The interop test: tables written by Debian's python3-dbf (dBase III with
# .dbt, FoxPro 2 and Visual FoxPro with .fpt, with code pages, blank and null
# values, long texts and deleted records) read by the engine value for value
# through tabulor-dump; then the same tables changed through the engine
# (interop-edit: edit, append, deletion flags, memo grow and shrink, numbers
# refused, currency and date-time values) and read back by python3-dbf with
# exactly the expected values, every byte of the records and the descriptors
# not edited unchanged. Then the pack and the import as the commands run
# them: each kind packed (python3-dbf reads exactly the live records, the
# memo file untouched), records imported between standard tables and from
# and into a table of this system's own layout, and a name typed and a memo
# written through the browse screen of a host that was given no code pages.
# Last, python3-dbf as the table's own program while the engine has the
# table open: it changes a record between the engine's read and write,
# appends while the engine appends, and packs the table under a record the
# engine is about to write.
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
    # Currency and date-time, which python3-dbf writes for Visual FoxPro.
    "yt": dict(kind="vfp", codepage="cp1252",
               spec="y Y; t T; n N(6,2)",
               rows=[(decimal.Decimal("12.3456"), datetime.datetime(2024, 1, 31, 10, 0, 0), 1.5),
                     (decimal.Decimal("-0.0001"), datetime.datetime(1999, 12, 31, 23, 59, 59), None),
                     (decimal.Decimal("922337203685477.5807"), None, -0.25),
                     (decimal.Decimal("0"), datetime.datetime(2000, 2, 29, 0, 0, 0), 0)],
               deleted=[2]),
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
    if kind == "Y":
        return decimal.Decimal(text.strip()) == value
    if kind == "T":
        return text == value.strftime("%Y%m%d%H%M%S")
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
    elif name == "vfp":
        steps = ["set:1:B:" + hexof("0.30000000000000004", cp), "set:1:I:" + hexof("-77", cp),
                 "set:2:N:" + hexof("99999999.999", cp), "refuse:2:N:" + hexof("999999999.999", cp),
                 "refuse:2:B:" + hexof("1,5", cp), "set:1:NAME:" + hexof("Щука", cp),
                 "set:1:Z:" + hexof("ok", cp), "set:1:D:" + hexof("", cp),
                 "memo:1:M:" + hexof("Ж" * 700, cp), "memo:2:M:" + hexof("small", cp), "delete:2"]
        expect[0] = (False, dict(expect[0][1], b=0.30000000000000004, i=-77, name="Щука", z="ok", d=None, m="Ж" * 700))
        expect[1] = (True, dict(expect[1][1], n=99999999.999, m="small"))
        touched = {1, 2}
    elif name == "yt":
        steps = ["set:1:Y:" + hexof("-922337203685477.5807", cp), "set:2:Y:" + hexof("3.14159", cp),
                 "set:1:T:" + hexof("20000229235959", cp), "set:3:T:" + hexof("19700101000000", cp),
                 "set:4:T:" + hexof("", cp), "append", "set:5:Y:" + hexof("1.5", cp)]
        expect[0] = (False, dict(expect[0][1], y=decimal.Decimal("-922337203685477.5807"),
                                 t=datetime.datetime(2000, 2, 29, 23, 59, 59)))
        # Four decimals kept: the fifth is cut, as the engine reads typed currency.
        expect[1] = (True, dict(expect[1][1], y=decimal.Decimal("3.1415")))
        expect[2] = (False, dict(expect[2][1], t=datetime.datetime(1970, 1, 1, 0, 0, 0)))
        expect[3] = (False, dict(expect[3][1], t=None))
        expect.append((False, dict(y=decimal.Decimal("1.5"), t=None, n=None)))
        touched = {1, 2, 3, 4}
    return steps, expect, touched


def record_bytes(path):
    with open(path, "rb") as f:
        data = f.read()
    header_length = int.from_bytes(data[8:10], "little")
    record_length = int.from_bytes(data[10:12], "little")
    count = int.from_bytes(data[4:8], "little")
    records = [data[header_length + i * record_length:header_length + (i + 1) * record_length] for i in range(count)]
    return data[:4] + data[8:header_length], records


def edit(path, steps):
    run = subprocess.run([EDIT, path] + steps, capture_output=True)
    if run.returncode != 0:
        fail("%s: interop-edit %s: %s" % (path, steps, run.stderr.decode("utf-8", "replace")))
    return run.returncode == 0


def copy_table(name, source_folder, folder, new_name=None):
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(source_folder):
        if f.startswith(name + "."):
            shutil.copy(os.path.join(source_folder, f), os.path.join(folder, (new_name or name) + f[len(name):]))
    return os.path.join(folder, (new_name or name) + ".dbf")


def memo_path(table):
    base = table[:-4]
    for ext in (".dbt", ".fpt"):
        if os.path.exists(base + ext):
            return base + ext
    return None


def pack_each(written):
    """Ctrl+F2 on every kind: python3-dbf then reads exactly the live records
    with their values and memos, and the memo file is byte for byte as it was
    (the kept records keep their blocks)."""
    for name in TABLES:
        before = os.path.join(written, name + ".dbf")
        target = copy_table(name, written, os.path.join(SCRATCH, "packed"))
        memo = memo_path(target)
        memo_before = open(memo, "rb").read() if memo else None
        _, _, rows = read_back(before)
        if not any(deleted for deleted, _ in rows):
            fail("%s: the pack case needs a deleted record" % name)
        if not edit(target, ["pack"]):
            continue
        _, _, packed = read_back(target)
        live = [(False, values) for deleted, values in rows if not deleted]
        if packed != live:
            fail("%s packed: python3-dbf reads %r, expected %r" % (name, packed, live))
        if memo and open(memo, "rb").read() != memo_before:
            fail("%s packed: the memo file changed" % name)
        compare(target, TABLES[name]["codepage"])


def system_table(path, fields, record, memo_block=64):
    """A table of one record in this system's own layout (version 0x30 with an
    .fpt): descriptor lengths as u16 at 16-17, decimals at 18."""
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(length for _, _, length, _ in fields)
    assert len(record) == record_length
    head = bytes([0x30, 124, 1, 31]) + (1).to_bytes(4, "little") + header_length.to_bytes(2, "little") + \
        record_length.to_bytes(2, "little") + bytes(20)
    for name, kind, length, decimals in fields:
        head += name.encode().ljust(11, b"\0") + kind.encode() + bytes(4) + length.to_bytes(2, "little") + \
            bytes([decimals, 0]) + bytes(12)
    with open(path, "wb") as f:
        f.write(head + b"\r" + record)
    with open(path[:-4] + ".fpt", "wb") as f:
        f.write((512 // memo_block).to_bytes(4, "big") + bytes(2) + memo_block.to_bytes(2, "big") + bytes(504))


def engine_rows(path, codepage):
    """The records as the engine shows them: (flag, [texts], {memo: text})."""
    header, records = dump(path)
    if "layout: standard" in header:
        fail("%s: not read in this system's layout: %s" % (path, header))
    return [(flag, [t.decode(codepage).strip() for t in texts], {k: v.decode(codepage) for k, v in memos.items()})
            for flag, texts, memos in records]


IMPORTED = [("Импорт", 5, 2.25, datetime.date(2020, 5, 6), True, "from vfp"),
            ("Big", 1234567890, 0, None, False, "x" * 700)]


def import_between(written):
    """Shift+F9 from a Visual FoxPro table into the dBase III one (standard
    into standard, one QTY too wide: refused, accepted with it left empty),
    from it into a table of this system's layout (C with count bytes, N of
    length 8 binary, M binary), and from that one into the dBase III table."""
    folder = os.path.join(SCRATCH, "import")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(folder, "src.dbf")
    t = dbf.Table(source, "name C(20); qty N(10,0); price N(10,2); born D; ok L; note M", dbf_type="vfp",
                  codepage="cp866")
    t.open(dbf.READ_WRITE)
    for row in IMPORTED:
        t.append(row)
    t.close()
    _, _, old = read_back(os.path.join(written, "d3.dbf"))
    fields = ("name", "qty", "price", "born", "ok", "note")

    def expected(qty_of_big):
        new = [dict(zip(fields, row)) for row in IMPORTED]
        new[1]["qty"] = qty_of_big
        return old + [(False, values) for values in new]

    def check(path, rows):
        _, _, got = read_back(path)
        if len(got) != len(rows):
            fail("%s: %d records, expected %d" % (path, len(got), len(rows)))
        for n, ((deleted, values), (want_deleted, want)) in enumerate(zip(got, rows), 1):
            for k, v in want.items():
                same_value = values[k] == v or (isinstance(v, float) and values[k] == decimal.Decimal(str(v)))
                if not same_value:
                    fail("%s record %d %s: python3-dbf reads %r, expected %r" % (path, n, k, values[k], v))
            if deleted != want_deleted:
                fail("%s record %d: deleted %r" % (path, n, deleted))
        compare(path, "cp866")

    # Standard into standard.
    target = copy_table("d3", written, folder, "std")
    if edit(target, ["import-refused:" + source]):
        check(target, expected(None))

    # Standard into this system's layout.
    own = os.path.join(folder, "own.dbf")
    system_table(own, [("NAME", "C", 22, 0), ("QTY", "N", 8, 0), ("PRICE", "N", 10, 2), ("BORN", "D", 8, 0),
                       ("OK", "L", 1, 0), ("NOTE", "M", 4, 0)],
                 b" " + b"\0\3" + b"Old".ljust(20) + (1).to_bytes(8, "little") + b"1.00".ljust(10) + b" " * 8 + b"F" +
                 bytes(4))
    if edit(own, ["import:" + source]):
        want = [[row[0], str(row[1]), "%.2f" % row[2], row[3].strftime("%Y%m%d") if row[3] else "",
                 "T" if row[4] else "F"] for row in IMPORTED]
        got = engine_rows(own, "cp866")[1:]
        if [texts[:5] for _, texts, _ in got] != want:
            fail("own.dbf: the engine shows %r, expected %r" % ([texts for _, texts, _ in got], want))
        if [memos.get("note") for _, _, memos in got] != [row[5] for row in IMPORTED]:
            fail("own.dbf: memos %r" % [memos for _, _, memos in got])

        # And back from it into a standard table: the old record first.
        back = copy_table("d3", written, folder, "back")
        if edit(back, ["import-refused:" + own]):
            rows = expected(None)
            rows.insert(len(old), (False, dict(name="Old", qty=1, price=1.0, born=None, ok=False, note="")))
            check(back, rows)


# Typed in the browse screen and written in the host's editor, by a user who
# set no code pages: (table, typed after the first record's name, its
# expected name, the memo field, record, new memo text).
SCREEN_EDITS = [("d3", " Ёж", "Иван Ёж", "note", 1, "Привет, мир: ёж №5"),
                ("fp", " ë", "Café ë", "m", 2, "naïve € ‰ «x»"),
                ("vfp", " Щ", "Пётр Щ", "m", 1, "«Привет» №5 €")]


def screen_edits(written):
    """Enter on a name, End, typed letters of the table's own page, Enter; F4
    on a memo and a new text saved in the editor. python3-dbf reads exactly
    the typed text, in the table's code page, and nothing else changed."""
    for name, typed, expected_name, memo, record, text in SCREEN_EDITS:
        target = copy_table(name, written, os.path.join(SCRATCH, "screen"))
        _, _, rows = read_back(target)
        steps = ["type:1:NAME:" + typed.encode("utf-8").hex(),
                 "memo-edit:%d:%s:%s" % (record, memo.upper(), text.encode("utf-8").hex())]
        if not edit(target, steps):
            continue
        expect = [(d, dict(v)) for d, v in rows]
        expect[0][1]["name"] = expected_name
        expect[record - 1][1][memo] = text
        compare(target, TABLES[name]["codepage"], expect)


# Shift+F9 between tables of different code pages: (source page, target
# page, the source's rows). python3-dbf reads the imported rows in the
# target's page with the same letters.
CODE_PAGE_IMPORTS = [("cp866", "cp1251", [("Ёжик в тумане", "Привет из 866")]),
                     ("cp437", "cp1252", [("café", "déjà vu")]),
                     ("cp1251", "cp866", [("Пётр", "Ёлка №1")]),
                     ("cp1252", "cp1251", [("Bob", "plain")])]


def import_code_pages():
    folder = os.path.join(SCRATCH, "import_cp")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for n, (source_cp, target_cp, rows) in enumerate(CODE_PAGE_IMPORTS):
        paths = []
        for side, cp, content in (("s", source_cp, rows), ("t", target_cp, [("Old", "old")])):
            path = os.path.join(folder, "%s%d.dbf" % (side, n))
            t = dbf.Table(path, "name C(20); note M", dbf_type="db3", codepage=cp)
            t.open(dbf.READ_WRITE)
            for row in content:
                t.append(row)
            t.close()
            paths.append(path)
        source, target = paths
        if not edit(target, ["import:" + source]):
            continue
        _, _, got = read_back(target)
        want = [(False, dict(name=name, note=note)) for name, note in [("Old", "old")] + rows]
        if got != want:
            fail("%s into %s: python3-dbf reads %r, expected %r" % (source_cp, target_cp, got, want))
OTHER = '''
import sys, warnings
warnings.simplefilter("ignore")
import dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
what = sys.argv[2]
if what == "qty":
    with t[int(sys.argv[3]) - 1] as r:
        r.qty = float(sys.argv[4])
elif what == "append":
    for name in sys.argv[3:]:
        t.append((name, 1))
elif what == "pack":
    for n in sys.argv[3:]:
        dbf.delete(t[int(n) - 1])
    t.pack()
t.close()
'''


def other(path, *args):
    """The interop-edit step that runs python3-dbf as the other program."""
    command = " ".join([sys.executable, "-c", "'%s'" % OTHER.replace("'", "\\'"), path] + [str(a) for a in args])
    return "shell:" + command.encode().hex()


def beside_another():
    """python3-dbf works on the table while the engine has it open: every
    record and the count are what both meant."""
    folder = os.path.join(SCRATCH, "beside")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    path = os.path.join(folder, "shop.dbf")
    t = dbf.Table(path, "name C(10); qty N(6,2)", dbf_type="db3")
    t.open(dbf.READ_WRITE)
    for row in [("ann", 1), ("bob", 2), ("cid", 3), ("dan", 4)]:
        t.append(row)
    t.close()
    cp = "ascii"
    steps = [
        # A change between the engine's read and its write: both values stand.
        "read:4", other(path, "qty", 4, 66.66), "write:0:NAME:" + hexof("Zed", cp),
        # Appends on both sides: none written over another.
        other(path, "append", "p5", "p6", "p7"), "add:0:NAME:" + hexof("mine1", cp),
        other(path, "append", "p9"), "add:0:NAME:" + hexof("mine2", cp),
        # A pack in place under the record the engine is about to write.
        "read:8", other(path, "pack", 2, 3), "refused:0:NAME:" + hexof("late", cp),
        "add:0:NAME:" + hexof("after", cp),
    ]
    if not edit(path, steps):
        return
    _, _, rows = read_back(path)
    got = [(values["name"], values["qty"]) for _, values in rows]
    want = [("ann", 1), ("Zed", 66.66), ("p5", 1), ("p6", 1), ("p7", 1), ("mine1", None), ("p9", 1),
            ("mine2", None), ("after", None)]
    if len(got) != len(want) or any(g[0] != w[0] or (w[1] is not None and float(g[1]) != w[1])
                                    for g, w in zip(got, want)):
        fail("beside another program: python3-dbf reads %r, expected %r" % (got, want))
    with open(path, "rb") as f:
        data = f.read()
    count = int.from_bytes(data[4:8], "little")
    header_length = int.from_bytes(data[8:10], "little")
    record_length = int.from_bytes(data[10:12], "little")
    if count != len(want) or len(data) != header_length + count * record_length + 1 or data[-1] != 0x1A:
        fail("beside another program: count %d, %d bytes, last byte %r" % (count, len(data), data[-1:]))
    compare(path, cp)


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

    pack_each(written)
    import_between(written)
    screen_edits(written)
    import_code_pages()
    beside_another()

    for text in failures:
        print(text)
    print("%d differences" % len(failures))
    return 1 if failures else 0


sys.exit(main())
