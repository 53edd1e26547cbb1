// Text helpers for the program's UTF-8 texts: letter case, trimming, and the parts of a
// path. Paths and names are compared without regard to case as Windows compares them.
#pragma once

#include <string>
#include <string_view>

namespace morvanta::platform {

// Lower-cases the ASCII letters A-Z only; other bytes stay as they are. For the tokens and
// markers of data files, and for texts shown lower-cased; never to compare names.
std::string AsciiLower(std::string text);
std::string AsciiUpper(std::string text);

// The form of a path or name that every spelling of it in other letter case shares, for
// every script, as Windows decides it (its ordinal comparison without regard to case):
// "Пётр.EXE" and "пЁТР.exe" fold alike. For keys and comparisons, never to show.
std::string FoldCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// `part` occurs in `text` without regard to case.
bool ContainsNoCase(std::string_view text, std::string_view part);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// An order without regard to case that agrees with EqualsNoCase; for ASCII texts it is the
// order of their lower-cased copies.
bool LessNoCase(std::string_view a, std::string_view b);
// The text with blanks and control characters removed at both ends.
std::string TrimControls(const std::string& text);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool Contains(std::string_view text, std::string_view part);

// The file-name part of a path: the text after the last '\' or ':' (the whole text when it
// has neither). FolderPart is the rest, up to and including that character, so that
// FolderPart(p) + FileNamePart(p) == p.
std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);

}  // namespace morvanta::platform
