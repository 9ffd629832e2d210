#!/usr/bin/python3
# The batch commands of the terminal program, run as a script runs them:
#  - a table of cases, one a command line with the exit status and the words
#    its standard error must hold: each command, each exit status (0 done,
#    1 refused, 2 failed part way, check's findings) and the usage errors;
#  - what export, pack and import write, read back by python3-dbf and by
#    python's csv module against the values python3-dbf reads from the
#    source (columns, sort, conditions, a list of record numbers, standard
#    output, the DBF and standard-layout exports, the code page);
#  - SIGINT at a tenth of an export over an earlier file: status 130, the
#    earlier file byte for byte as it was, no temporary file left.
#
#   batch_commands_test.py TABULOR MODULE GENERATOR SCRATCH
#
# Exit code 0 when all agrees, 1 with the differences, 77 (skipped) without
# python3-dbf.
import csv
import datetime
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import warnings

warnings.simplefilter("ignore")
try:
    import dbf
except ImportError:
    print("python3-dbf is not installed: skipped")
    sys.exit(77)

TABULOR, MODULE, GENERATOR, SCRATCH = sys.argv[1:5]
failures = []


def run(*words, stdin=None):
    return subprocess.run([TABULOR, "--plugin", MODULE, *words], cwd=SCRATCH, input=stdin,
                          capture_output=True, env=dict(os.environ, TABULOR_REGISTRY=os.path.join(SCRATCH, "r.reg")))


def expect(what, got, wanted):
    if got != wanted:
        failures.append("%s: got %r, wanted %r" % (what, got, wanted))


def path(name):
    return os.path.join(SCRATCH, name)


def live_rows(table_path, fields):
    """The values python3-dbf reads from the records not flagged deleted."""
    table = dbf.Table(table_path)
    table.open(dbf.READ_ONLY)
    rows = [[record[f] for f in fields] for record in table if not dbf.is_deleted(record)]
    table.close()
    return rows


def text(value):
    return "" if value is None else str(value).strip()


shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)
subprocess.run([GENERATOR, "samples", SCRATCH], check=True, capture_output=True)
with open(path("marks.txt"), "w") as marks:
    marks.write("3\n1, 5\n400\n")

# A dBase III table with a memo file, every seventh record flagged deleted.
CITIES = ["Turku", "Tallinn", "Oslo", "Tartu", "Lodz", "Gdansk"]
base = dbf.Table(path("base.dbf"), "name C(20); city C(12); qty N(5,0); born D; note M", codepage="cp1252")
base.open(dbf.READ_WRITE)
for n in range(300):
    base.append(("Name %03d" % ((n * 37) % 300), CITIES[n % 6], (n * 53) % 211, datetime.date(1950 + n % 60, 1 + n % 12, 1 + n % 28),
                 "memo of %d, \"quoted\"\nsecond line" % n if n % 3 == 0 else ""))
for n, record in enumerate(base):
    if n % 7 == 3:
        dbf.delete(record)
base.close()

# A dBase III table in code page 1251 whose texts need quoting in CSV.
cyrillic = dbf.Table(path("people.dbf"), "name C(20); city C(12); qty N(5,0)", codepage="cp1251")
cyrillic.open(dbf.READ_WRITE)
for row in [("Анна, \"Шура\"", "Москва", 3), ("Борис", "Тверь; юг", 12), ("Вера", "", 7)]:
    cyrillic.append(row)
cyrillic.close()

# ---------------------------------------------------------------- statuses --
CASES = [
    # words, status, words the standard error holds
    (["export", "base.dbf", "all.csv"], 0, ""),
    (["export", "--format", "text", "--separator", ";", "base.dbf", "all.txt"], 0, ""),
    (["export", "--format", "fixed", "demo.dbf", "fixed.txt"], 0, ""),
    (["export", "--format", "html", "--encoding", "CP1251", "people.dbf", "people.html"], 0, ""),
    (["export", "--format", "dbf", "base.dbf", "copy.dbf"], 0, ""),
    (["export", "--standard", "--columns", "NAME,CITY,QTY,BORN,NOTES", "demo.dbf", "standard.dbf"], 0, ""),
    (["export", "--columns", "NAME,CITY,QTY,BORN,NOTES", "demo.dbf", "demo.csv"], 0, ""),
    (["export", "--standard", "people.dbf", "twice.dbf"], 1, "standard layout already"),
    (["export", "--columns", "NAME,QTY", "--sort", "QTY:desc,NAME", "--where", "QTY > 150",
      "base.dbf", "chosen.csv"], 0, ""),
    (["export", "--where", "QTY >= 100", "--where", "CITY = T%", "--join", "or", "--columns", "QTY,CITY",
      "base.dbf", "either.csv"], 0, ""),
    (["export", "--marked-from", "marks.txt", "--columns", "NAME", "--deleted", "base.dbf", "listed.csv"], 0, ""),
    (["info", "demo.dbf"], 0, ""),
    (["info", "--json", "people.dbf"], 0, ""),
    (["check", "demo.dbf"], 0, ""),
    (["check", "bad/memo_past_end.dbf"], 2, ""),
    (["export", "bad/memo_past_end.dbf", "broken.csv"], 2, "memo"),
    (["pack", "nosuch.dbf"], 1, "nosuch.dbf"),
    (["check", "bad/cut_header.dbf"], 1, "cut_header.dbf"),
    (["export", "--bogus", "demo.dbf"], 1, "--bogus is not an option of export"),
    (["pack", "--json", "demo.dbf"], 1, "--json is not an option of pack"),
    (["export", "--format"], 1, "--format needs a value"),
    (["export", "--format", "xls", "demo.dbf"], 1, "unknown format xls"),
    (["export"], 1, "export needs a TABLE"),
    (["info", "demo.dbf", "extra"], 1, "one word too many: extra"),
    (["export", "--columns", "NAME,NOPE", "demo.dbf", "x.csv"], 1, "no field NOPE"),
    (["export", "--where", "QTY ~ 3", "demo.dbf", "x.csv"], 1, "cannot read the condition"),
    (["export", "--format", "dbf", "demo.dbf"], 1, "needs an OUT file"),
    (["export", "--separator", "|", "demo.dbf", "x.csv"], 1, "separator |"),
    (["export", "--encoding", "utf-8", "--format", "text", "demo.dbf", "x.txt"], 1, "for csv only"),
    (["export", "demo.dbf", "demo.dbf"], 1, "export target is the open table"),
    (["import", "--from", "nosuch.csv", "demo.dbf"], 1, "nosuch.csv"),
    (["help"], 0, ""),
    (["help", "export"], 0, ""),
    (["import", "--help"], 0, ""),
    (["help", "frobnicate"], 1, "no command 'frobnicate'"),
]
for words, status, said in CASES:
    result = run(*words)
    what = "tabulor " + " ".join(words)
    expect(what + ": exit status", result.returncode, status)
    stderr = result.stderr.decode("utf-8", "replace")
    if said and said not in stderr:
        failures.append("%s: standard error lacks %r: %r" % (what, said, stderr))
    if not said and status == 0 and stderr:
        failures.append("%s: says %r" % (what, stderr))
    if words[0] == "help" and status == 0 and b"Usage: tabulor" not in result.stdout:
        failures.append("%s: no usage on standard output" % what)

# ---------------------------------------------------------------- outputs --
FIELDS = ["name", "city", "qty", "born", "note"]
live = live_rows(path("base.dbf"), FIELDS)


def csv_rows(name, **options):
    with open(path(name), newline="", encoding="utf-8") as f:
        return list(csv.reader(f, **options))


rows = csv_rows("all.csv")
expect("all.csv header", rows[0], ["NAME", "CITY", "QTY", "BORN", "NOTE"])
expect("all.csv values", rows[1:], [[text(v) if f != "note" else v.replace("\r\n", "\n") for f, v in zip(FIELDS, r)]
                                    for r in live])

with open(path("all.txt"), encoding="cp1252", newline="") as f:
    lines = f.read().split("\r\n")
expect("all.txt values", [line.split(";")[:3] for line in lines[1:len(live) + 1]],
       [[text(v) for v in r[:3]] for r in live])

chosen = sorted((r for r in live if r[2] > 150), key=lambda r: (-r[2], r[0].strip()))
expect("chosen.csv", csv_rows("chosen.csv")[1:], [[text(r[0]), text(r[2])] for r in chosen])
either = [r for r in live if r[2] >= 100 or r[1].startswith("T")]
expect("either.csv", csv_rows("either.csv")[1:], [[text(r[2]), text(r[1])] for r in either])

every = dbf.Table(path("base.dbf"))
every.open(dbf.READ_ONLY)
expect("listed.csv", csv_rows("listed.csv")[1:], [[text(every[n - 1]["name"])] for n in (1, 3, 5)])
every.close()

expect("copy.dbf", live_rows(path("copy.dbf"), FIELDS), live)
expect("standard.dbf", [[text(v) for v in r[:3]] for r in live_rows(path("standard.dbf"), ["name", "city", "qty"])],
       [r[:3] for r in csv_rows("demo.csv")[1:]])

with open(path("people.html"), encoding="cp1251") as f:
    page = f.read()
for word in ("windows-1251", "Анна", "Тверь; юг"):
    if word not in page:
        failures.append("people.html lacks %r" % word)

info = json.loads(run("info", "--json", "people.dbf").stdout)
expect("info --json", (info["records"], [f["name"] for f in info["fields"]], info["layout"]),
       (3, ["NAME", "CITY", "QTY"], "standard"))

checked = run("check", "bad/memo_past_end.dbf").stdout.decode()
if "lies past the end of the memo file" not in checked:
    failures.append("check of a memo past the end: %r" % checked)

# Standard output, in UTF-8 with the separator asked for, read by csv.
out = run("export", "--separator", ";", "people.dbf")
expect("people to standard output", list(csv.reader(io.StringIO(out.stdout.decode("utf-8")), delimiter=";")),
       [["NAME", "CITY", "QTY"], ["Анна, \"Шура\"", "Москва", "3"], ["Борис", "Тверь; юг", "12"], ["Вера", "", "7"]])

# Pack: the live records stay, in their order.
for name in ("base.dbf", "base.dbt"):
    shutil.copy(path(name), path("packed" + name[4:]))
expect("pack", run("pack", "packed.dbf").returncode, 0)
packed = dbf.Table(path("packed.dbf"))
packed.open(dbf.READ_ONLY)
expect("packed records", ([[r[f] for f in FIELDS] for r in packed], any(dbf.is_deleted(r) for r in packed)),
       (live, False))
packed.close()
# With --memo the memo file keeps only the kept records' memos, which still read.
for name in ("base.dbf", "base.dbt"):
    shutil.copy(path(name), path("compact" + name[4:]))
expect("pack --memo", run("pack", "--memo", "compact.dbf").returncode, 0)
compact = dbf.Table(path("compact.dbf"))
compact.open(dbf.READ_ONLY)
expect("compacted records", [[r[f] for f in FIELDS] for r in compact], live)
compact.close()
if os.path.getsize(path("compact.dbt")) >= os.path.getsize(path("base.dbt")):
    failures.append("pack --memo left the memo file at %d bytes" % os.path.getsize(path("compact.dbt")))

# Import: a CSV file of python's csv module appended; refused values refuse
# the whole import unless --lossy.
with open(path("more.csv"), "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows([["NAME", "QTY"], ["Галина", "5"], ["Дмитрий", "40"]])
expect("import", run("import", "--from", "more.csv", "people.dbf").returncode, 0)
expect("imported", [[text(v) for v in r] for r in live_rows(path("people.dbf"), ["name", "qty"])][3:],
       [["Галина", "5"], ["Дмитрий", "40"]])
piped = run("import", "people.dbf", stdin="NAME;QTY\r\nЕгор;9\r\n".encode("utf-8"))
expect("import from standard input", (piped.returncode, [n for n in os.listdir(SCRATCH) if ".~tab" in n]), (0, []))
expect("imported from standard input",
       [[text(v) for v in r] for r in live_rows(path("people.dbf"), ["name", "qty"])][5:], [["Егор", "9"]])
with open(path("wide.csv"), "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows([["NAME", "QTY"], ["Ж", "123456789"]])
refused = run("import", "--from", "wide.csv", "people.dbf")
expect("import of a value too wide", (refused.returncode, len(live_rows(path("people.dbf"), ["name"]))), (1, 6))
expect("import --lossy", run("import", "--lossy", "--from", "wide.csv", "people.dbf").returncode, 0)
expect("lossy import", [[text(v) for v in r] for r in live_rows(path("people.dbf"), ["name", "qty"])][6:],
       [["Ж", ""]])

# ------------------------------------------------------------------ SIGINT --
subprocess.run([GENERATOR, "big", path("big.dbf"), "1000000"], check=True, capture_output=True)
expect("full export", run("export", "big.dbf", "full.csv").returncode, 0)
full = os.path.getsize(path("full.csv"))
with open(path("earlier.csv"), "wb") as f:
    f.write(b"the earlier export\n")
for attempt in range(5):
    process = subprocess.Popen([TABULOR, "--plugin", MODULE, "export", "big.dbf", "earlier.csv"], cwd=SCRATCH,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    signalled = False
    while process.poll() is None and not signalled:
        for name in os.listdir(SCRATCH):
            if name.startswith("earlier.csv.~tab") and os.path.getsize(path(name)) >= full // 10:
                process.send_signal(signal.SIGINT)
                signalled = True
        time.sleep(0.0005)
    process.wait()
    if signalled:
        break
expect("SIGINT at a tenth: signalled", signalled, True)
expect("SIGINT at a tenth: exit status", process.returncode, 130)
with open(path("earlier.csv"), "rb") as f:
    expect("SIGINT at a tenth: the earlier file", f.read(), b"the earlier export\n")
expect("SIGINT at a tenth: temporary files", [n for n in os.listdir(SCRATCH) if ".~tab" in n], [])

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d cases and the outputs agree" % len(CASES))
