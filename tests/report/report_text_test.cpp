// Control characters in report lines: written out, so that no value can start a line.
#include <gtest/gtest.h>

#include "report/report_text.h"

namespace morvanta::report {
namespace {

TEST(ReportText, ControlCharactersAreWrittenOut) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"c:\\tools\\agent.exe /tray", "c:\\tools\\agent.exe /tray"},
      {"a\r\nHKEY_LOCAL_MACHINE\\Run\\Antivirus", "a\\r\\nHKEY_LOCAL_MACHINE\\Run\\Antivirus"},
      {"\n", "\\n"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1b[31m\x7f", "\\x1B[31m\\x7F"},
      {"\x01\x1f", "\\x01\\x1F"},
      {"caf\xC3\xA9 \xE6\xAD\xA3", "caf\xC3\xA9 \xE6\xAD\xA3"},  // UTF-8 stays
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace morvanta::report
