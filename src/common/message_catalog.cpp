/*
 * Holds the built-in English texts of the message catalogue and the order in which a language
 * file's catalogue section lists its entries. The defaults table is indexed by entry number, and
 * its length is checked against kSize when the program is built. FillDefaults copies the table
 * into texts_: first in the language-file order, then entry 169 emptied, then the entries from
 * kLanguageEntries up, which no language file reaches. Text and Set check the index against 0 to
 * kSize - 1 before touching texts_. The language-file order is built once, on first use, and
 * shared by every catalogue.
 */
#include "common/message_catalog.h"

#include <iterator>
#include <utility>

namespace morvanta::common {
namespace {

// The built-in English texts, by index. Bytes are Windows-1252 (see 104). Trailing blanks,
// colons and opening parentheses are deliberate: callers append a value right after them.
constexpr const char* kDefaults[] = {
    /*   0 */ "Sending log...",
    /*   1 */ "Cannot send log file!",
    /*   2 */ "Error",
    /*   3 */ "Log error...",
    /*   4 */ "Detail report: (",
    /*   5 */ ": Infected file (",
    /*   6 */ ": Cannot open file (",
    /*   7 */ ": Scanning, please wait...",
    /*   8 */ "Scanning...",
    /*   9 */ "Initialize some settings, please wait...",
    /*  10 */ "Initialize error...",
    /*  11 */ "Infected with ",
    /*  12 */ ": Infected directory ",
    /*  13 */ "You have some viruses in your computer.",
    /*  14 */ "Please Scan your computer with Morvanta Pro to remove discovered viruses.",
    /*  15 */ "Virus list:",
    /*  16 */ "Checking ",
    /*  17 */ " Dangerous files have been found on your computer.",
    /*  18 */ "Click on \"Fix\" button to fix selected tasks.",
    /*  19 */ "You have ",
    /*  20 */ " dangerous viruses & worms in your computer by quick report.",
    /*  21 */ "Alert",
    /*  22 */ "Click on \"Fix\" button to fix selected tasks by quick report!",
    /*  23 */ "Information",
    /*  24 */ ": Your computer is clean!",
    /*  25 */ "Your computer is clean...",
    /*  26 */ "Your computer is clean from this kind of viruses!",
    /*  27 */ "Do you wish to send us your log file for analyze and statistics?",
    /*  28 */ "Question",
    /*  29 */ "Scan process aborted.",
    /*  30 */ "Scan process finished.",
    /*  31 */ "Cleaning please wait...",
    /*  32 */ "Cleaning ",
    /*  33 */ ": Cleaning ",
    /*  34 */ "Cleaning...",
    /*  35 */ "Clean...[%f sec]",
    /*  36 */ ": File cleaned ",
    /*  37 */ ": Cannot clean file.",
    /*  38 */ "Cannot clean file ",
    /*  39 */ " please try to delete this file manually.",
    /*  40 */ ": Directory removed ",
    /*  41 */ "Clean...",
    /*  42 */ ": Cannot remove directory ",
    /*  43 */ " Cleaning process finished!",
    /*  44 */ " alerts have been cleaned!",
    /*  45 */ "Do you wish to send us your log file for further analyze and statistics?",
    /*  46 */ ": Cleaning process aborted!",
    /*  47 */ "If you wish Click on \"Quick Scan\" button to start scan again.",
    /*  48 */ "Fix process aborted.",
    /*  49 */ "Fix process finished.",
    /*  50 */ "Adding alerts to Quarantine, please wait...",
    /*  51 */ "Add in Quarantine ",
    /*  52 */ ": Add in Quarantine ",
    /*  53 */ ": File added ",
    /*  54 */ ": Cannot add file, it might be already in quarantine ",
    /*  55 */ " Current process finished!",
    /*  56 */ " To Fix tasks click on Fix button!",
    /*  57 */ " alerts have been added to quarantine!",
    /*  58 */ "Process finished.",
    /*  59 */ "Would you like to scan your computer for Viruses, Malwares, Worms, Spyware & "
              "Adware?",
    /*  60 */ "Do you want to fix selected alerts?",
    /*  61 */ "Morvanta Pro v4 only supports Microsoft Windows XP, Vista and Win7 platform.",
    /*  62 */ "Last Update: ",
    /*  63 */ "Your version is already upgraded!",
    /*  64 */ "Successfully upgraded!",
    /*  65 */ "Do you want to terminate selected processes?",
    /*  66 */ "Cannot delete process ",
    /*  67 */ "Do you want to delete selected values?",
    /*  68 */ "Cannot delete value ",
    /*  69 */ "Key value ",
    /*  70 */ " does not exists!",
    /*  71 */ "Selected values successfully deleted!",
    /*  72 */ "Active processes (",
    /*  73 */ "Running processes: (",
    /*  74 */ "Scan your computer for viruses.",
    /*  75 */ "",  // reserved
    /*  76 */ "Update virus database via internet.",
    /*  77 */ "Manage active processes.",
    /*  78 */ "Manage Windows startup files.",
    /*  79 */ "Build full report log file.",
    /*  80 */ "Exit program.",
    /*  81 */ "About Morvanta Pro.",
    /*  82 */ "Scan your computer for viruses.",
    /*  83 */ "Abort scanning.",
    /*  84 */ "Fix alerts.",
    /*  85 */ "Back to main window.",
    /*  86 */ "Terminate selected tasks.",
    /*  87 */ "Refresh task list.",
    /*  88 */ "Delete selected startup values.",
    /*  89 */ "Refresh Windows startup list.",
    /*  90 */ "Database updated, database date: ",
    /*  91 */ "Database updated last update date is ",
    /*  92 */ "Finished ",
    /*  93 */ " bytes.",
    /*  94 */ "Cannot update database...",
    /*  95 */ "Cannot update database, check your internet connection or retry later!",
    /*  96 */ "Report bug.",
    /*  97 */ "Report virus.",
    /*  98 */ " dangerous files in your computer, click \"Fix\" button to fix this tasks!",
    /*  99 */ " Scan process abort.",
    /* 100 */ "Your program version is out of date, do you want to upgrade it?",
    /* 101 */ "Your version is ",
    /* 102 */ "New version is ",
    /* 103 */ "Cannot upgrade database until Morvanta Pro is not upgraded to latest version!",
    /* 104 */ "Your database is out of date, do you wan\u2019\u2019t to upgrade it?",
    /* 105 */ "Download database updating ",
    /* 106 */ "Updating database...",
    /* 107 */ "Downloading ",
    /* 108 */ "Do you want to add selected alerts in Quarantine?",
    /* 109 */ "Quarantine",
    /* 110 */ "Add alerts to quarantine.",
    /* 111 */ "Can not get Service List!",
    /* 112 */ "Running",
    /* 113 */ "Stopped",
    /* 114 */ "Details!",
    /* 115 */ "Refresh Services list!",
    /* 116 */ "Restart service list!",
    /* 117 */ "Stop selected service!",
    /* 118 */ "Start selected service!",
    /* 119 */ "",  // reserved
    /* 120 */ "Manage services.",
    /* 121 */ "File has been sent!",
    /* 122 */ "Complete",
    /* 123 */ "Log file successfully sent, Thank you!",
    /* 124 */ "Log sent...",
    /* 125 */ "Cannot send log file!",
    /* 126 */ "Log error...",
    /* 127 */ "Select language.",
    /* 128 */ "Would you like to scan all files on your computer for complete cleaning (This "
              "might take few minutes).",
    /* 129 */ "Note:",
    /* 130 */ "",  // reserved
    /* 131 */ "Notes:",
    /* 132 */ "1. If some viruses has not been cleaned please try to delete those files manually "
              "or restart your computer in Safe Mode then Scan again.",
    /* 133 */ "",  // reserved
    /* 134 */ "Important note:",
    /* 135 */ "Before scanning please close Internet Explorer/Internet Browsers and all Active "
              "Applications.",
    /* 136 */ "Note:",
    /* 137 */ "To Clean reported tasks please click on Fix Button",
    /* 138 */ "Suspicious file ",
    /* 139 */ " (File not readable)",
    /* 140 */ ": Suspicious file (",
    /* 141 */ "This file can be dangerous for your computer because it is in memory And it is not "
              "readable and it might have unknown random filename.",
    /* 142 */ "Do you want to abort full scan process?",
    /* 143 */ "If aborting without full scan process your computer might not be cleaned 100%!",
    /* 144 */ "Morvanta Pro Scan alert",
    /* 145 */ "Do you want to clean active virus alerts?",
    /* 146 */ "Scan drives ",
    /* 147 */ "Some dangerous files has been found on your computer. For safely reasons please "
              "click on <Scan> button for full scan process of all drives And files in you "
              "computer. Note: This might take couple of minutes.",
    /* 148 */ "Finished...",
    /* 149 */ "Morvanta Pro is upgraded!",
    /* 150 */ "Finished",
    /* 151 */ "Do you want to abort current process?",
    /* 152 */ "Do you want to restore selected tasks?",
    /* 153 */ "Restoring...",
    /* 154 */ "Restoring ",
    /* 155 */ "File restored...",
    /* 156 */ "Cannot restore file!",
    /* 157 */ "Selected tasks have been restored!",
    /* 158 */ "Do you want to clear quarantine?",
    /* 159 */ "Quarantine cleared!",
    /* 160 */ "Do you want to delete selected tasks?",
    /* 161 */ "Deleting",
    /* 162 */ "Deleting ",
    /* 163 */ "Task removed!",
    /* 164 */ "Cannot remove task!",
    /* 165 */ "Selected tasks have been removed!",
    /* 166 */ "File added to Quarantine, you can safely delete it!",
    /* 167 */ "Cannot add file to Quarantine!",
    /* 168 */ "File already exists in Quarantine!",
    /* 169 */ "",  // never given a text
    /* 170 */ "Do you want to build full report?",
    /* 171 */ "Abort log",
    /* 172 */ " full information log file.",
    /* 173 */ "Generated at: ",
    /* 174 */ " on ",
    /* 175 */ "Error writing log file!",
    /* 176 */ "Log process aborted!",
    /* 177 */ "Full report log",
    /* 178 */ "Welcome",
    /* 179 */ "Build log about",
    /* 180 */ "Startup ",
    /* 181 */ "Service ",
    /* 182 */ "Proc ",
    /* 183 */ "Startup folder: (",
    /* 184 */ "Startup name: ",
    /* 185 */ "Command: ",
    /* 186 */ "Win.ini Startup: (",
    /* 187 */ "Path: ",
    /* 188 */ "Win.ini Startup: (",
    /* 189 */ "Keyboard drivers: (",
    /* 190 */ "Win.ini Startup: (",
    /* 191 */ "Name: ",
    /* 192 */ " (No file)",
    /* 193 */ "Services: (",
    /* 194 */ "Service Name: ",
    /* 195 */ "Win.ini Startup: (",
    /* 196 */ "Name: ",
    /* 197 */ " (No file)",
    /* 198 */ "Services: (",
    /* 199 */ "The report was written, but could not be opened: ",
    /* 200 */ "The language file was not applied; the texts stay as they were: ",
    /* 201 */ "The file cannot be read.",
    /* 202 */ "The file has no \"begin():\" line before its last line.",
    /* 203 */ "Line ",
    /* 204 */ " is longer than 254 characters and would be cut.",
    /* 205 */ " ends the file before every text has its line (the last line of a file is never read as a text). Texts: ",
    /* 206 */ " is left over after the last text. Texts: ",
    /* 207 */ ", expected: ",
    /* 208 */ "Nothing is selected.",
};
// Adding or dropping a default without changing kSize fails the build here, instead of silently
// shifting every later entry by one. The table runs from 0 to 208, which is 209 texts.
static_assert(std::size(kDefaults) == MessageCatalog::kSize, "one default per entry");

// Entry 169 falls between the runs 138 to 168 and 170 to 179 of LanguageFileOrder, so a language
// file never assigns it. FillDefaults therefore has to empty it itself.
constexpr int kUntranslated = 169;

}  // namespace

// The runs are inclusive pairs and give 179 indexes: 21+1+6+2+18+3+13+2+2+2+68+31+10. Together
// they cover 0 to 179 exactly once each, except 169.
const std::vector<int>& MessageCatalog::LanguageFileOrder() {
  // The local static is initialised once, on the first call, and C++ makes that first
  // initialisation thread-safe. Every later call returns the same vector.
  static const std::vector<int> order = [] {
    // Not index order: existing language files depend on this exact sequence.
    constexpr std::pair<int, int> kRuns[] = {
        {0, 20},   {128, 128}, {21, 26},  {129, 130}, {27, 44},   {131, 133}, {45, 57},
        {136, 137}, {58, 59},  {134, 135}, {60, 127}, {138, 168}, {170, 179},
    };
    // Expanding the runs in order gives 0 to 20, then 128, then 21 to 26, and so on. So position
    // 21 of a language file's section holds entry 128, and position 22 holds entry 21.
    std::vector<int> v;
    // Each pair is inclusive at both ends: {129, 130} yields 129 and 130, and {128, 128} yields
    // 128 alone.
    for (const auto& [first, last] : kRuns)
      for (int i = first; i <= last; ++i) v.push_back(i);
    // The finished sequence, 179 indexes long, becomes the static's value.
    return v;
  }();
  // Callers get a reference to the static, so they must not rely on a copy; it lives until the
  // program ends.
  return order;
}

// Resets every entry, including any text a language file or Set replaced. The constructor calls
// it, so a new catalogue always starts in English.
void MessageCatalog::FillDefaults() {
  // Each index appears once in the order, so the order itself does not change the result here;
  // this loop fills entries 0 to 179 except 169.
  for (int i : LanguageFileOrder()) texts_[i] = kDefaults[i];
  // Without this, entry 169 would keep whatever a previous Set put there, because the loop above
  // skips it. Its default is empty anyway, so after this line it is empty in every case.
  texts_[kUntranslated].clear();
  // Entries 180 to 208 lie outside any language file, so they are copied straight from the table.
  // Among them are 199 to 208, the texts that report a failed language file, which stay in English
  // whatever language is loaded.
  for (int i = kLanguageEntries; i < kSize; ++i) texts_[i] = kDefaults[i];
}

// An entry that was never changed returns its default. An entry 169 returns an empty text unless
// Set gave it one.
const std::string& MessageCatalog::Text(int index) const {
  // A function-local static is used so that an out-of-range index still yields a reference to a
  // live string rather than to a temporary.
  static const std::string empty;
  // This covers negative values too. For example, a Msg cast to -1 or to 209 yields the empty text
  // rather than reading outside texts_.
  if (index < 0 || index >= kSize) return empty;
  // The reference points at the stored string, so a later Set or FillDefaults on the same entry
  // changes what the caller sees through it.
  return texts_[index];
}

// Unlike the language-file order, Set accepts any index from 0 to kSize - 1, including 169 and 180
// to 208.
void MessageCatalog::Set(int index, std::string text) {
  // Out-of-range indexes are dropped silently, and nothing reports the failure.
  if (index < 0 || index >= kSize) return;
  // The text is moved in, so a caller that passes a temporary or uses std::move avoids a copy.
  texts_[index] = std::move(text);
}

}  // namespace morvanta::common
