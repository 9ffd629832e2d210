#!/usr/bin/python3
# The index interop test: Perl XBase's index_dump reads index files and
# must list exactly the keys and record numbers the table's records give,
# in the order the engine walks them (index-tool walk). Three sources of
# files: the engine's writer (index-tool build, then edits, an append and a
# deletion flag through index-tool, each followed by the check), files this
# script writes byte by byte from the formats' published layouts, and files
# the browse screen keeps current through every kind of change a user makes
# there (index-product: in-place edit, record save, append, deletion flag,
# replace, import, pack), whose grid in each tag's order must show the
# records in index_dump's order; and, given the terminal program, files its
# batch commands keep current (tabulor import, tabulor pack --memo).
#
# index_dump reads .NDX, .NTX, standard .IDX, .CDX (keys as text, numbers,
# or dates as their Julian day) and .MDX (text keys only: it prints the
# bytes of number and date keys as they are); it does not read compact
# .IDX files. Those are the checks made here.
#
#   index_interop_test.py INDEX_TOOL INDEX_PRODUCT SCRATCH [TABULOR MODULE]
#
# Exit code 0 when all agrees, 1 with the differences, 77 (skipped) without
# index_dump.
import datetime
import os
import shutil
import struct
import subprocess
import sys

TOOL, PRODUCT, SCRATCH = sys.argv[1:4]
TABULOR, MODULE = (sys.argv[4:6] + [None, None])[:2]
DUMP = shutil.which("index_dump")
if DUMP is None:
    print("index_dump (libdbd-xbase-perl) is not installed: skipped")
    sys.exit(77)

failures = []


def fail(text):
    failures.append(text if len(text) < 600 else text[:600] + "...")


def run(*args):
    result = subprocess.run(list(args), capture_output=True, text=True, encoding="latin-1")
    if result.returncode != 0:
        fail(f"{' '.join(args)}: exit {result.returncode}: {result.stderr.strip()}")
    return result.stdout


# ------------------------------------------------------------ the table ---

def read_table(path):
    """The records of a standard table: (deleted, {field: text}) each."""
    data = open(path, "rb").read()
    count, header, length = struct.unpack_from("<IHH", data, 4)
    fields, at, offset = [], 32, 1
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0].decode()
        fields.append((name, offset, data[at + 16]))
        offset += data[at + 16]
        at += 32
    records = []
    for n in range(count):
        rec = data[header + n * length: header + (n + 1) * length]
        records.append((rec[0:1] == b"*", {f: rec[o:o + l].decode("latin-1") for f, o, l in fields}))
    return records


def key_of(kind, values):
    if kind == "char":
        return values["NAME"].rstrip(" ")
    if kind == "num":
        return float(values["QTY"])
    return values["DAY"]


def order_of(kind, values):
    # Texts compare as their padded bytes; numbers as numbers.
    return values["NAME"] if kind == "char" else key_of(kind, values)


def expected(records, kind, live_only=False):
    rows = [(order_of(kind, v), n + 1, key_of(kind, v)) for n, (deleted, v) in enumerate(records)
            if not (live_only and deleted)]
    rows.sort(key=lambda r: (r[0], r[1]))
    return [(key, n) for _, n, key in rows]


def normal(kind, key, julian):
    if kind == "char":
        return key.rstrip(" ")
    if kind == "num":
        return float(key)
    if not julian:
        return key
    # A Julian day number: the date as yyyymmdd.
    return (datetime.date.fromordinal(int(float(key)) - 1721425)).strftime("%Y%m%d")


def parse(text, kind, julian, separator=" "):
    out = []
    for line in text.splitlines():
        if not line.strip():
            continue
        key, _, recno = line.rpartition(separator)
        out.append((normal(kind, key, julian), int(recno)))
    return out


def dump(path, tag, kind):
    ntx = path.endswith(".ntx")
    # Dates: index_dump's date type needs a module Debian does not ship; as
    # numbers they print as Julian days (as text in .ntx).
    dump_type = "char" if kind == "char" else "num"
    return parse(run(DUMP, "--type=" + dump_type, path, tag), kind, not ntx)


def walk(table, path, tag, kind):
    return parse(run(TOOL, "walk", table, path, tag), kind, False, separator="\t")


def check(table, files, label):
    records = read_table(table)
    for path, tag, kind, live in files:
        want = expected(records, kind, live)
        got = dump(path, tag, kind)
        ours = walk(table, path, tag, kind)
        name = f"{label}: {os.path.basename(path)} {tag}"
        if got != want:
            diff = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            fail(f"{name}: index_dump lists {len(got)} entries, the table gives {len(want)}; first difference "
                 f"at {diff}: {got[diff:diff + 2]} vs {want[diff:diff + 2]}")
        if ours != got:
            fail(f"{name}: the engine walks {len(ours)} entries in another order than index_dump lists")


# ---------------------------------------------- files the engine writes ---

def engine_files():
    folder = os.path.join(SCRATCH, "engine")
    os.makedirs(folder)
    table = os.path.join(folder, "people.dbf")
    run(TOOL, "people", table, "700", "5")
    p = lambda name: os.path.join(folder, name)
    run(TOOL, "build", table, p("people.cdx"), "NAME=NAME", "QTY=QTY", "DAY=DAY", "LIVE=NAME;.NOT. DELETED()")
    run(TOOL, "build", table, p("people.mdx"), "NAME=NAME", "QTY=QTY", "DAY=DAY")
    for key in ("NAME", "QTY", "DAY"):
        for extension in ("ndx", "ntx"):
            run(TOOL, "build", table, p(f"{key.lower()}.{extension}"), f"K={key}")
        run(TOOL, "build", table, p(f"{key.lower()}.idx"), f"K={key}", "--standard")
    files = [(p("people.cdx"), "NAME", "char", False), (p("people.cdx"), "QTY", "num", False),
             (p("people.cdx"), "DAY", "date", False), (p("people.cdx"), "LIVE", "char", True),
             (p("people.mdx"), "NAME", "char", False)]
    kinds = {"NAME": "char", "QTY": "num", "DAY": "date"}
    for key, kind in kinds.items():
        for extension in ("ndx", "ntx", "idx"):
            files.append((p(f"{key.lower()}.{extension}"), "K", kind, False))
    indexes = sorted({f[0] for f in files})
    check(table, files, "built")
    changes = [
        ("edit NAME", ["edit", table, *indexes, "7", "NAME", "Aaron"]),
        ("edit NAME to an equal key", ["edit", table, *indexes, "9", "NAME", read_table(table)[40][1]["NAME"].strip()]),
        ("edit QTY", ["edit", table, *indexes, "11", "QTY", "-999.99"]),
        ("edit DAY", ["edit", table, *indexes, "13", "DAY", "20991231"]),
        ("append", ["append", table, *indexes, "NAME=Zelda", "QTY=1.5", "DAY=19700101", "FLAG=T"]),
        ("deletion flag", ["delete", table, *indexes, "3"]),
    ]
    for label, args in changes:
        run(TOOL, *args)
        check(table, files, "after " + label)
    # Many edits: pages split and empty.
    for n in range(1, 400, 3):
        run(TOOL, "edit", table, *indexes, str(n), "NAME", "zz" + str(n))
    check(table, files, "after 133 edits")


# ----------------------------------- files written from the layouts here ---

PEOPLE = [("BOB", 40), ("ANN", 31), ("CAROL", 52), ("DAN", 7), ("AL", 18), ("EVE", 29)]


def small_table(path):
    fields = [("NAME", "C", 5), ("AGE", "N", 3)]
    header = 32 + 32 * len(fields) + 1
    out = bytearray(32)
    out[0] = 0x30
    struct.pack_into("<IHH", out, 4, len(PEOPLE), header, 1 + 5 + 3)
    for name, kind, length in fields:
        d = bytearray(32)
        d[:len(name)] = name.encode()
        d[11] = ord(kind)
        d[16] = length
        out += d
    out += b"\r"
    for name, age in PEOPLE:
        out += b" " + name.ljust(5).encode() + str(age).rjust(3).encode()
    open(path, "wb").write(out)


def sorted_names():
    return sorted(((name.ljust(5), n + 1) for n, (name, _) in enumerate(PEOPLE)))


def ndx_image(levels):
    # Header: root page, page count, key length 5, 31 keys a page, text
    # keys, 16-byte entries, the expression. Entries: child, record, key.
    keys = sorted_names()
    pages = {}

    def page(entries, inner_last=None):
        b = bytearray(512)
        struct.pack_into("<I", b, 0, len(entries))
        for i, (child, recno, key) in enumerate(entries + ([(inner_last, 0, "")] if inner_last else [])):
            struct.pack_into("<II", b, 4 + 16 * i, child, recno)
            b[12 + 16 * i:17 + 16 * i] = key.ljust(5).encode()
        return b

    if levels == 1:
        pages[1] = page([(0, r, k) for k, r in keys])
        root = 1
    else:
        pages[1] = page([(0, r, k) for k, r in keys[:3]])
        pages[2] = page([(0, r, k) for k, r in keys[3:]])
        pages[3] = page([(1, 0, keys[2][0])], inner_last=2)
        root = 3
    header = bytearray(512)
    struct.pack_into("<IIIHHHH", header, 0, root, len(pages) + 1, 0, 5, 31, 0, 16)
    header[24:28] = b"NAME"
    return bytes(header) + b"".join(bytes(pages[i]) for i in sorted(pages))


def ntx_image():
    # Header: signature 6, root offset, item size 13, key length 5, at most
    # 4 items a page, half 2, the expression. Pages: count, 5 offsets, items
    # of left page, record, key; the item after the last holds the page
    # right of the last key. The root holds BOB between two leaves:
    # [AL ANN] BOB [CAROL DAN EVE].
    keys = sorted_names()

    def page(items, lefts=None):
        b = bytearray(1024)
        struct.pack_into("<H", b, 0, len(items))
        for i in range(5):
            struct.pack_into("<H", b, 2 + 2 * i, 12 + 13 * i)
        for i in range(len(items) + 1):
            at = 12 + 13 * i
            struct.pack_into("<I", b, at, lefts[i] if lefts else 0)
            if i < len(items):
                struct.pack_into("<I", b, at + 4, items[i][1])
                b[at + 8:at + 13] = items[i][0].encode()
        return bytes(b)

    header = bytearray(1024)
    struct.pack_into("<HHIIHHHHH", header, 0, 6, 1, 3072, 0, 13, 5, 0, 4, 2)
    header[22:26] = b"NAME"
    return bytes(header) + page(keys[:2]) + page(keys[3:]) + page([keys[2]], lefts=[1024, 2048])


def standard_idx_image():
    # Header: root 512, no free list, end of file, key length 5, the
    # expression; the leaf: attributes 3, count, no siblings, key + record
    # (big-endian) per entry.
    header = bytearray(512)
    struct.pack_into("<IiIH", header, 0, 512, -1, 1024, 5)
    header[16:20] = b"NAME"
    leaf = bytearray(512)
    keys = sorted_names()
    struct.pack_into("<HHii", leaf, 0, 3, len(keys), -1, -1)
    for i, (key, recno) in enumerate(keys):
        leaf[12 + 9 * i:17 + 9 * i] = key.encode()
        struct.pack_into(">I", leaf, 17 + 9 * i, recno)
    return bytes(header) + bytes(leaf)


def compact_leaf(keys, key_length, attributes=3):
    # 3-byte words: 16-bit record, 4-bit duplicate and 4-bit trailing
    # counts; key bytes from the end of the page backwards.
    b = bytearray(512)
    struct.pack_into("<HHiiHIBBBBBB", b, 0, attributes, len(keys), -1, -1, 0, 0xFFFF, 15, 15, 16, 4, 4, 3)
    end, used, previous = 512, 0, ""
    for i, (key, recno) in enumerate(keys):
        stripped = key.rstrip(" ")
        trail = key_length - len(stripped)
        dup = 0
        while dup < len(stripped) and dup < len(previous) and stripped[dup] == previous[dup]:
            dup += 1
        word = recno | dup << 16 | trail << 20
        b[24 + 3 * i:27 + 3 * i] = word.to_bytes(3, "little")
        stored = stripped[dup:].encode()
        end -= len(stored)
        b[end:end + len(stored)] = stored
        used += 3 + len(stored)
        previous = key
    struct.pack_into("<H", b, 12, 488 - used)
    return bytes(b)


def compact_header(root, key_length, options, key):
    b = bytearray(1024)
    struct.pack_into("<IiIHBB", b, 0, root, -1, 0, key_length, options, 1)
    struct.pack_into("<HHHH", b, 0x1F8, len(key) + 1, 0, 0, len(key) + 1)
    b[512:512 + len(key)] = key.encode()
    return bytes(b)


def cdx_image():
    return (compact_header(1024, 10, 0xE0, "") + compact_leaf([("NAME      ", 1536)], 10) +
            compact_header(2560, 5, 0x60, "NAME") + compact_leaf(sorted_names(), 5))


def mdx_image():
    # File header (4 pages): version 2, pages of 512 per block 2, block size
    # 1024, one tag; the tag table at 544 (header page 4, name, text key);
    # the tag header page: root page 6, key length 5, 12-byte entries; the
    # block: count, reserved, record + key per entry, 0 after the last.
    b = bytearray(4096)
    b[0] = 2
    b[4:10] = b"PEOPLE"
    struct.pack_into("<HHBBBBH", b, 20, 2, 1024, 1, 48, 32, 0, 1)
    struct.pack_into("<I", b, 32, 8)
    struct.pack_into("<I", b, 544, 4)
    b[548:552] = b"NAME"
    b[564] = ord("C")
    struct.pack_into("<II", b, 2048, 6, 8)
    b[2057] = ord("C")
    struct.pack_into("<HHHH", b, 2060, 5, 84, 0, 12)
    b[2072:2076] = b"NAME"
    keys = sorted_names()
    struct.pack_into("<I", b, 3072, len(keys))
    for i, (key, recno) in enumerate(keys):
        struct.pack_into("<I", b, 3080 + 12 * i, recno)
        b[3084 + 12 * i:3089 + 12 * i] = key.encode()
    return bytes(b)


def layout_files():
    folder = os.path.join(SCRATCH, "layouts")
    os.makedirs(folder)
    table = os.path.join(folder, "people.dbf")
    small_table(table)
    images = {"one.ndx": ndx_image(1), "two.ndx": ndx_image(2), "two.ntx": ntx_image(),
              "std.idx": standard_idx_image(), "people.cdx": cdx_image(), "people.mdx": mdx_image()}
    files = []
    for name, image in images.items():
        path = os.path.join(folder, name)
        open(path, "wb").write(image)
        files.append((path, "NAME" if name.startswith("people") else "K", "char", False))
    check(table, files, "written from the layouts")


# ------------------------------------ files the browse screen keeps current ---

def structural(table):
    # Header byte 28: the table has its structural index.
    with open(table, "r+b") as f:
        f.seek(28)
        f.write(b"\x01")


def product_changes(table, files, keep, changes, label):
    check(table, files, label + ": built")
    for what, step in changes:
        run(PRODUCT, table, "--keep", ",".join(keep), step)
        check(table, files, f"{label}: after the {what}")
    # The grid in each tag's order shows the records in index_dump's order.
    for path, tag, kind, _ in files:
        shown = [int(n) for n in run(PRODUCT, table, "--keep", ",".join(keep),
                                     f"order:{os.path.basename(path)}:{tag}").split()]
        listed = [n for _, n in dump(path, tag, kind)]
        if shown != listed:
            fail(f"{label}: the grid in the order of {os.path.basename(path)} {tag} shows {shown[:8]}..., "
                 f"index_dump lists {listed[:8]}...")


def people_with_cdx(name):
    # A folder of its own with a people table whose structural .cdx has four
    # tags, and a source table to import: the table, the source, a path
    # maker and the tags.
    folder = os.path.join(SCRATCH, name)
    os.makedirs(folder)
    p = lambda name: os.path.join(folder, name)
    table, source = p("people.dbf"), p("source.dbf")
    run(TOOL, "people", table, "150", "9")
    run(TOOL, "people", source, "12", "21")
    run(TOOL, "build", table, p("people.cdx"), "NAME=NAME", "QTY=QTY", "DAY=DAY", "LIVE=NAME;.NOT. DELETED()")
    structural(table)
    tags = [(p("people.cdx"), "NAME", "char", False), (p("people.cdx"), "QTY", "num", False),
            (p("people.cdx"), "DAY", "date", False), (p("people.cdx"), "LIVE", "char", True)]
    return table, source, p, tags


def product_files():
    table, source, p, tags = people_with_cdx("product")
    run(TOOL, "build", table, p("name.ndx"), "K=NAME")
    run(TOOL, "build", table, p("name.ntx"), "K=NAME")
    run(TOOL, "build", table, p("name.idx"), "K=NAME", "--standard")
    run(TOOL, "build", table, p("day.ntx"), "K=DAY")
    files = tags + [(p("name.ndx"), "K", "char", False), (p("name.ntx"), "K", "char", False),
                    (p("name.idx"), "K", "char", False), (p("day.ntx"), "K", "date", False)]
    changes = [("in-place edit", "edit:7:Aaron"), ("record save", "save:11:Mira"), ("append", "append:Zelda"),
               ("deletion flag", "delete:3"), ("replace", "replace:al:xy"), ("import", "import:" + source),
               ("pack", "pack")]
    product_changes(table, files, ["name.ndx", "name.ntx", "name.idx", "day.ntx"], changes, "product .cdx")

    # A dBase IV table's structural .MDX (text tags: index_dump's reach).
    folder = os.path.join(SCRATCH, "product-mdx")
    os.makedirs(folder)
    table = os.path.join(folder, "people.dbf")
    run(TOOL, "people", table, "150", "10")
    run(TOOL, "build", table, os.path.join(folder, "people.mdx"), "NAME=NAME", "LIVE=NAME;.NOT. DELETED()")
    structural(table)
    mdx = os.path.join(folder, "people.mdx")
    product_changes(table, [(mdx, "NAME", "char", False), (mdx, "LIVE", "char", True)], [], changes[:4] + changes[6:],
                    "product .mdx")


def batch_files():
    # The batch commands open the table as the screen does, so its kept
    # index files follow an import and a pack (with the memo file compacted).
    table, source, p, files = people_with_cdx("batch")
    env = dict(os.environ, TABULOR_REGISTRY=p("r.reg"))
    for words in (["import", "--from", source, table], ["pack", "--memo", table]):
        result = subprocess.run([TABULOR, "--plugin", MODULE, *words], capture_output=True, env=env)
        if result.returncode != 0:
            fail(f"tabulor {' '.join(words)}: exit {result.returncode}: {result.stderr.strip()}")
        check(table, files, f"batch: after tabulor {words[0]}")


shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)
engine_files()
layout_files()
product_files()
if TABULOR:
    batch_files()
if failures:
    print("\n".join(failures))
    print(f"{len(failures)} differences")
    sys.exit(1)
print("index_dump agrees with the records and the engine's order")
