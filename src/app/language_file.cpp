/*
 * Reads, checks and writes language files, and keeps component texts in memory. ApplyLanguageText
 * has CheckLanguageText split the unscrambled bytes and count them against ExpectedLines, then
 * walks the windows' components in the same order as ForEachControlLine, taking one line per
 * caption and hint and then one per catalogue entry. LanguageTemplate writes the same order out.
 * Both orders are judged on the current texts, so emptying a caption or switching a hint on
 * changes which lines a file must have. ComponentTextTable stores only components that were set
 * and falls back to the design texts for the rest.
 */
#include "app/language_file.h"

#include "app/language_text.h"
#include "database/scramble.h"
#include "platform/utf8.h"

namespace morvanta::app {
namespace {

// The hint is compared as text, so a component whose hint is "-1" gives neither a caption line nor
// a hint line, whatever its caption.
bool TakesPart(const Component& component) {
  // Every class of the table takes part; a hint of "-1" keeps the component out.
  return std::string(component.hint) != "-1";
}

// Calls `line(window, component, isHint)` for every control line the current texts give,
// in the file's order.
template <typename F>
void ForEachControlLine(const ComponentTexts& components, F&& line) {
  for (WindowId window : LanguageFileWindows()) {
    for (const Component& component : ComponentsOf(window)) {
      if (!TakesPart(component)) continue;
      // Judged on the texts at this moment.
      if (!components.Caption(window, component).empty()) line(window, component, false);
      // Tested after the caption, so a component that gives both lines gives its caption line
      // first.
      if (components.ShowsHint(window, component)) line(window, component, true);
    }
  }
}

// One text per control line plus one per catalogue entry. For example, 40 control lines and the
// 179 catalogue entries expect 219 texts.
size_t ExpectedLines(const ComponentTexts& components) {
  return ControlLineCount(components) + common::MessageCatalog::LanguageFileOrder().size();
}

ApplyResult ResultOf(LanguageFault fault) {
  switch (fault) {
    case LanguageFault::None: return ApplyResult::Applied;
    case LanguageFault::NoMarker: return ApplyResult::NoMarker;
    case LanguageFault::LineTooLong: return ApplyResult::LineTooLong;
    case LanguageFault::TooFew: return ApplyResult::TooFew;
    case LanguageFault::TooMany: return ApplyResult::TooMany;
  }
  // Reached only for a value outside the enum, which reads as NoMarker.
  return ApplyResult::NoMarker;
}

}  // namespace

// Only components that were set have an entry; nullptr means the design texts stand.
const ComponentTextTable::Texts* ComponentTextTable::Find(WindowId window,
                                                          const Component& component) const {
  auto it = changed_.find({window, component.name});
  return it == changed_.end() ? nullptr : &it->second;
}

ComponentTextTable::Texts& ComponentTextTable::Entry(WindowId window, const Component& component) {
  // A new entry starts from the design caption, so setting only the hint or showsHint leaves
  // Caption unchanged and keeps the caption line. Its hint starts empty, not at the design hint
  // that Hint returns without an entry.
  auto [it, added] = changed_.try_emplace({window, component.name});
  if (added) it->second.caption = component.caption;
  return it->second;
}

std::string ComponentTextTable::Caption(WindowId window, const Component& component) const {
  const Texts* texts = Find(window, component);
  return texts ? texts->caption : component.caption;
}

void ComponentTextTable::SetCaption(WindowId window, const Component& component,
                                    const std::string& text) {
  Entry(window, component).caption = text;
}

bool ComponentTextTable::ShowsHint(WindowId window, const Component& component) const {
  // No entry means the design state, which shows no hints.
  const Texts* texts = Find(window, component);
  return texts && texts->showsHint;
}

std::string ComponentTextTable::Hint(WindowId window, const Component& component) const {
  const Texts* texts = Find(window, component);
  return texts ? texts->hint : component.hint;
}

void ComponentTextTable::SetHint(WindowId window, const Component& component,
                                 const std::string& text) {
  Entry(window, component).hint = text;
}

void ComponentTextTable::SetShowsHint(WindowId window, const std::string& name, bool shows) {
  // Matched by name: every component of the window with that name is set, and none is set when no
  // name matches.
  for (const Component& component : ComponentsOf(window))
    if (name == component.name) Entry(window, component).showsHint = shows;
}

LanguageOutcome ApplyLanguageText(const std::vector<uint8_t>& text, ComponentTexts& components,
                                  common::MessageCatalog& catalog,
                                  const platform::CodePage& legacy) {
  // A refused text returns here before anything is set, so components and catalogue stay as they
  // were.
  const LanguageShape shape = CheckLanguageText(text, ExpectedLines(components));
  LanguageOutcome outcome{ResultOf(shape.fault), shape.line, shape.texts, shape.expected};
  if (!outcome.Applied()) return outcome;
  size_t next = 0;
  // Hands out the checked lines in order. The loops below ask for exactly as many lines as
  // ExpectedLines counted, because they repeat ForEachControlLine's tests.
  auto read = [&]() -> std::string {
    const std::string& line = shape.lines[next++].bytes;
    // ASCII lines are taken as they are; any other line goes to DecodeStoredLine with the legacy
    // code page.
    return platform::IsAscii(line) ? line : platform::DecodeStoredLine(line, legacy);
  };
  for (WindowId window : LanguageFileWindows()) {
    for (const Component& component : ComponentsOf(window)) {
      if (!TakesPart(component)) continue;
      // Each component is tested before its own caption is replaced, and one component's new text
      // does not change another's test, so the lines read match the count that was checked.
      if (!components.Caption(window, component).empty())
        components.SetCaption(window, component, read());
      if (components.ShowsHint(window, component)) components.SetHint(window, component, read());
    }
  }
  // The catalogue entries follow the control lines, in LanguageFileOrder.
  for (int index : common::MessageCatalog::LanguageFileOrder()) catalog.Set(index, read());
  return outcome;
}

LanguageOutcome ApplyLanguageFile(platform::Files& files, const std::string& path,
                                  ComponentTexts& components, common::MessageCatalog& catalog) {
  auto bytes = files.ReadAll(path);
  // An unreadable file gives CannotRead with zero line and counts.
  if (!bytes) return {ApplyResult::CannotRead};
  // The bytes are always unscrambled first, so only packed files apply here.
  return ApplyLanguageText(UnpackLanguage(*bytes), components, catalog, files.AnsiCodePage());
}

std::string ExplainLanguageOutcome(const LanguageOutcome& outcome,
                                   const common::MessageCatalog& catalog) {
  using common::Msg;
  // The line and count phrases are built for every result, though only three results use them.
  const std::string line = catalog.Text(Msg::LanguageLine) + std::to_string(outcome.line);
  const std::string counts = std::to_string(outcome.texts) + catalog.Text(Msg::LanguageTextsOf) +
                             std::to_string(outcome.expected);
  switch (outcome.result) {
    case ApplyResult::Applied: return "";
    case ApplyResult::CannotRead: return catalog.Text(Msg::LanguageCannotRead);
    case ApplyResult::NoMarker: return catalog.Text(Msg::LanguageNoMarker);
    case ApplyResult::LineTooLong: return line + catalog.Text(Msg::LanguageLineTooLong);
    case ApplyResult::TooFew: return line + catalog.Text(Msg::LanguageTooFew) + counts;
    case ApplyResult::TooMany: return line + catalog.Text(Msg::LanguageTooMany) + counts;
  }
  return "";
}

std::string LanguageTemplate(const ComponentTexts& components,
                             const common::MessageCatalog& catalog) {
  // No header precedes the marker.
  std::string out = std::string(kLanguageMarker) + "\r\n";
  ForEachControlLine(components, [&](WindowId window, const Component& component, bool isHint) {
    out += isHint ? components.Hint(window, component) : components.Caption(window, component);
    out += "\r\n";
  });
  for (int index : common::MessageCatalog::LanguageFileOrder()) {
    out += catalog.Text(index);
    out += "\r\n";
  }
  return out;
}

bool WriteLanguageTemplate(platform::Files& files, const std::string& path,
                           const ComponentTexts& components,
                           const common::MessageCatalog& catalog) {
  return files.WriteAll(path, LanguageTemplate(components, catalog));
}

std::vector<uint8_t> PackLanguage(const std::vector<uint8_t>& plain) {
  // The output is the same size as the input; UnpackLanguage runs the same key through
  // UnscrambleBytes.
  std::vector<uint8_t> out(plain.size());
  database::ScrambleBytes(plain.data(), plain.size(), out.data(), database::kScrambleKey,
                          plain.size());
  return out;
}

std::vector<uint8_t> UnpackLanguage(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> out(packed.size());
  database::UnscrambleBytes(packed.data(), packed.size(), out.data(), database::kScrambleKey,
                            packed.size());
  return out;
}

size_t ControlLineCount(const ComponentTexts& components) {
  size_t count = 0;
  // Counts through ForEachControlLine, so it matches the number of control lines LanguageTemplate
  // writes.
  ForEachControlLine(components, [&](WindowId, const Component&, bool) { ++count; });
  return count;
}

LanguageTextShape InspectLanguageText(const std::vector<uint8_t>& text) {
  // With an expected count of 0, no line length is checked and any text line makes TooMany, so
  // only the marker test and the count are used.
  const LanguageShape checked = CheckLanguageText(text, 0);
  return {checked.fault != LanguageFault::NoMarker, checked.texts};
}

// A fresh table has no entries, so the count uses the design captions and shows no hints.
size_t ExpectedLanguageTexts() { return ExpectedLines(ComponentTextTable{}); }

}  // namespace morvanta::app
