// The code pages of a run, from the table it opens: when the host settings
// name no OEM or ANSI page, the page the table names (its .cpg beside it, else
// its code page mark, header byte 29) picks the pair the console shows it in
// (866/1251 for Cyrillic, 852/1250 Central European, 737/1253 Greek,
// 857/1254 Turkish, 437/1252 Western, ...), so its letters show without a
// setting; a UTF-8 table gets the pair whose OEM page has most of the letters
// of its first records. A page the settings name stays; so does the OEM page
// the host's language needs for its own texts (866 for Russian). The page the
// table names is also the one the host's editor converts its files from.
//
// The host reads the 32-byte header and the .cpg itself: it opens a file the
// user named, before the plug-in runs, and the plug-in has no way to change
// the console's code page through the host interface.
#pragma once

// Pairs of an OEM page and its ANSI partner.
struct CodePagePair {
  int oem;
  int ansi;
};

// The pair that shows a page's letters, {0, 0} for a page without one.
CodePagePair PartnerPages(int codePage);
// The page the table at oemPath names (kPlatUtf8CodePage for UTF-8), 0 for
// none or a table that cannot be read.
int TableCodePageOf(const char* oemPath);
// Chooses the run's pages for the table at oemPath (see above), applies them
// and notes the table's page for the editor. A null path: the settings'
// pages, no table page.
void HostChooseCodePages(const char* oemPath);
// The OEM and ANSI pages of the settings, again (after a run from the panel).
void HostUseSettingsCodePages();
