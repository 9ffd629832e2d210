// The batch commands' help texts (see batch_help.h).
#include "hosts/terminal/batch_help.h"

#include <cstring>

namespace {

// Answers which words are batch commands and gives their help texts, all from one table of names
// and texts. A lookup by exact name serves both questions, so a word counts as a command exactly
// when it has a help text. The text of a command other than help is put together on request in one
// static buffer, with the options common to those commands added at its end. The scan for a help
// request stands apart: it looks only at the words it is given and never at the table.
constexpr char kCommonOptions[] =
    "  -o, --own             read the table in Tabulor's own layout\n"
    "  -s, --standard-layout read the table in the standard layout of other programs\n"
    "  --settings            use the settings of the browse screen (memo extensions,\n"
    "                        date masks, layout); without it none is read\n"
    "  -q, --quiet           no progress line\n"
    "  -h, --help            show this help\n"
    "\n"
    "Exit status: 0 done, 1 refused (a wrong argument, a table that cannot be\n"
    "opened), 2 failed part way (nothing replaced), 130 interrupted (the earlier\n"
    "file as it was). A progress line goes to standard error when it is a\n"
    "terminal and the run takes more than a second.\n";

// Both pointers refer to string literals, so an entry owns nothing and stays valid for the whole
// run.
struct CommandHelp {
  const char* name;
  // Ends in a newline, which BatchHelp relies on when it adds a blank line and the common options.
  // Options listed in kCommonOptions are left out here, or they would show twice.
  const char* text;
};

// Adding an entry also makes its name a command word for IsBatchCommand. The list in the text of
// help is written by hand and has to be kept in step.
const CommandHelp kHelp[] = {
    {"help",
     "Usage: tabulor help [COMMAND]\n"
     "       tabulor COMMAND [OPTIONS] ARGUMENTS\n"
     "\n"
     "Commands without the screen, for scripts and pipelines:\n"
     "  export   write the records of a table as CSV, text, HTML or DBF\n"
     "  import   append the records of a table or a CSV file to a table\n"
     "  pack     remove the records flagged deleted\n"
     "  info     show a table's header facts and fields (also as JSON)\n"
     "  check    read a whole table and say whether it is sound\n"
     "\n"
     "'tabulor help COMMAND' or 'tabulor COMMAND --help' shows a command's\n"
     "options. A table named like a command opens with 'tabulor ./export'.\n"},
    {"export",
     "Usage: tabulor export [OPTIONS] TABLE [OUT|-]\n"
     "\n"
     "Writes the records of TABLE to OUT, through a temporary file that replaces\n"
     "OUT only once it is complete. Without OUT, or with -, CSV, text and HTML go\n"
     "to standard output.\n"
     "\n"
     "  --format FORMAT       csv, text (pieces between separators), fixed (pieces\n"
     "                        padded to the columns' widths), html or dbf; default:\n"
     "                        by OUT's extension (.csv .txt .htm .html .dbf), else csv\n"
     "  --standard            dbf: write a table of Tabulor's own layout in the\n"
     "                        standard layout other programs read\n"
     "  --columns A,B,...     these fields, in this order (default: every field)\n"
     "  --sort F[:desc],...   up to three sort keys (default: the file's order)\n"
     "  --alphabet            sort text in the code page's alphabet, any case\n"
     "  --where 'F OP VALUE'  only the records that meet it (OP = <> > >= < <=;\n"
     "                        = and <> on text take ? and % wildcards); twice for\n"
     "                        two conditions\n"
     "  --join and|or|xor|nxo how two conditions combine (default: and)\n"
     "  --marked-from FILE    only the records whose numbers FILE lists (blanks,\n"
     "                        commas or lines between them; - reads standard input)\n"
     "  --encoding ENC        utf-8, utf-8-bom, table (the table's own bytes) or\n"
     "                        CPnnn; default utf-8 for csv, table for the others\n"
     "  --separator C         csv: , ; or tab; text: any one character (default\n"
     "                        , for csv, tab for text)\n"
     "  --no-header           no line of titles first\n"
     "  --deleted             also the records flagged deleted\n"
     "  --structure           no records: the titles, or the empty table\n"},
    {"import",
     "Usage: tabulor import [OPTIONS] [--from SOURCE] TABLE\n"
     "\n"
     "Appends the records of SOURCE (a table, or a CSV file by its extension\n"
     ".csv; without --from, or with --from -, CSV rows on standard input) to\n"
     "TABLE, matching fields by name. Values TABLE cannot hold refuse the whole\n"
     "import (exit status 1) unless --lossy is given.\n"
     "\n"
     "  --from SOURCE         the table or CSV file whose records are appended\n"
     "  --separator C         csv: , ; or tab (default: the first line's own)\n"
     "  --encoding ENC        csv: utf-8 or table (default: UTF-8 when every byte\n"
     "                        is, else the table's code page)\n"
     "  --lossy               import anyway, those values left empty\n"},
    {"pack",
     "Usage: tabulor pack [OPTIONS] TABLE\n"
     "\n"
     "Removes the records flagged deleted: the table is rebuilt beside itself\n"
     "and put in its place once complete; its kept index files are written\n"
     "again with it.\n"
     "\n"
     "  --memo                compact the memo file too: only the kept records'\n"
     "                        memos, the pair replaced together\n"},
    {"info",
     "Usage: tabulor info [OPTIONS] TABLE\n"
     "\n"
     "Shows the header facts of TABLE (kind, version, last update, lengths,\n"
     "record count, layout, code page, memo file) and its fields.\n"
     "\n"
     "  --json                as one JSON object\n"},
    {"check",
     "Usage: tabulor check [OPTIONS] TABLE\n"
     "\n"
     "Opens TABLE and reads it whole: the record count against the file's size,\n"
     "the end of the field list, every value, and the memo references (outside\n"
     "the memo file, in its header, damaged, or shared by two records). Each\n"
     "finding is a line on standard output; the exit status is 0 for a sound\n"
     "table, 2 when something was found.\n"},
};

// Compares the whole word, case included: "pack" is found, while "Pack" and "./pack" are not. The
// name must not be null, since strcmp reads it.
const CommandHelp* Find(const char* name) {
  // Taken by reference, so the address answered is that of the table's entry and outlives the
  // loop.
  for (const CommandHelp& h : kHelp)
    if (std::strcmp(h.name, name) == 0) return &h;
  return nullptr;
}

}  // namespace

bool IsBatchCommand(const char* word) { return Find(word) != nullptr; }

// The answer for a command other than help points into a buffer that the next such call
// overwrites: after BatchHelp("pack") and then BatchHelp("info"), both pointers show the text of
// info. Copy the first to keep it, and do not call this from two threads at once.
const char* BatchHelp(const char* command) {
  // Must hold the longest entry, the blank line, kCommonOptions and the final zero; the copying
  // below checks no length, so compare the sum with this size when a text grows.
  static char text[4096];
  const CommandHelp* h = Find(command);
  if (!h) return nullptr;
  // The general help takes none of the common options, so its literal is answered directly and the
  // buffer stays as it was.
  if (std::strcmp(command, "help") == 0) return h->text;
  // The copy has to come first: it starts the buffer afresh and sets the terminator from which
  // strcat goes on.
  std::strcpy(text, h->text);
  std::strcat(text, "\n");
  std::strcat(text, kCommonOptions);
  return text;
}

// The first word that decides wins: "-h --" asks for help, "-- -h" does not, because words after
// "--" are plain arguments. Only whole words match, so "-qh" is passed over, but a "-h" standing
// as the value of another option counts. With argc 0 the answer is false.
bool AsksForHelp(int argc, const char* const* words) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(words[i], "--") == 0) return false;
    if (std::strcmp(words[i], "--help") == 0 || std::strcmp(words[i], "-h") == 0) return true;
  }
  return false;
}
