/*
 * Carries out `quarantine list|add|restore|remove`. QuarantineCommand checks the action, reads its
 * options and its single operand, and makes the operand a full path with FullPath. It then hands a
 * Context of the session, its store and both streams to the action. Each action first reloads the
 * index through TakeIndex. It then maps the store's outcome to a message and an exit code: kClean
 * when done, kFound when something remains as it was, and kError otherwise.
 */
#include "quarantine_command.h"

#include "cli.h"
#include "options.h"
#include "platform/text.h"
#include "runs/quarantine_manager.h"

namespace morvanta::cli {

namespace {

using remedy::RemoveOutcome;
using remedy::RestoreOutcome;

// Holds the references each action needs. The JSON listing builds a second one whose error stream
// is the one RunWithJson collects.
struct Context {
  app::Session& session;
  remedy::QuarantineStore& store;
  std::ostream& out;
  std::ostream& err;
};

// The index file as it is now. False (with a message) when it is there but cannot be read:
// nothing is then changed, or the entries it lists would be lost.
bool TakeIndex(Context& c) {
  if (c.store.LoadQuarantineIndex()) return true;
  c.err << "morvanta-cli: cannot read the quarantine index " << c.store.IndexFile() << "\n";
  return false;
}

// One line per entry after the header, tab-separated: where the file came from, the
// threat's name, when it was stored, its MD5, the stored copy.
int List(Context& c) {
  if (!TakeIndex(c)) return kError;
  c.out << "source\tthreat\tadded\tmd5\tstored\n";
  for (const auto& e : c.store.Index())
    c.out << e.SourcePath << '\t' << e.TaskName << '\t' << e.AddedAt << '\t' << e.FileMd5
          << '\t' << e.StoredPath << '\n';
  return kClean;
}

// The same as JSON Lines: an "entry" object per stored file, then the summary.
int ListAsJson(Context& c) {
  return RunWithJson(c.out, c.err, [&](std::ostream& errors, JsonObject& summary) {
    // Sends TakeIndex's message to `errors`, so a failed read reaches the standard error and also
    // appears as an error line in the JSON output.
    Context quiet{c.session, c.store, c.out, errors};
    if (!TakeIndex(quiet)) return kError;
    for (const auto& e : c.store.Index())
      c.out << JsonObject("entry")
                   .Field("source", e.SourcePath)
                   .Field("threat", e.TaskName)
                   .Field("added", e.AddedAt)
                   .Field("md5", e.FileMd5.empty() ? std::nullopt : std::optional(e.FileMd5))
                   .Field("stored", e.StoredPath)
                   .Line();
    summary.Field("entries", c.store.Index().size());
    return kClean;
  });
}

int Add(Context& c, const std::string& path) {
  if (!c.session.Platform().files.FileExists(path)) {
    c.err << "morvanta-cli: " << path << ": no such file\n";
    return kError;
  }
  if (!TakeIndex(c)) return kError;
  // A file that is already stored is reported on the standard output with kFound, not as an error,
  // and the store is left unchanged.
  if (c.store.IsInQuarantine(path)) {
    c.out << path << ": already in quarantine\n";
    return kFound;
  }
  if (!c.store.AddToQuarantine(path, runs::kHandAddedTask)) {
    c.err << "morvanta-cli: " << path << ": cannot add the file to the quarantine\n";
    ExplainMissingRights(c.session, c.err);
    return kError;
  }
  c.out << path << ": added to quarantine\n";
  return kClean;
}

// The first entry of the path, as the restore and the removal take it.
const remedy::TQFileList* EntryOf(Context& c, const std::string& path) {
  // Compared without regard to case; when a path has several entries, the first one wins.
  for (const auto& e : c.store.Index())
    if (platform::EqualsNoCase(e.SourcePath, path)) return &e;
  return nullptr;
}

int Restore(Context& c, const std::string& path, bool overwrite) {
  if (!TakeIndex(c)) return kError;
  const auto* found = EntryOf(c, path);
  if (!found) {
    c.err << "morvanta-cli: " << path << ": not in quarantine\n";
    return kError;
  }
  const remedy::TQFileList entry = *found;
  const std::string& source = entry.SourcePath;
  // Restores into the folder the file came from. The callback answers every question about an
  // existing destination with --overwrite, so without that option a differing file there yields
  // DestinationDiffers and kFound.
  const RestoreOutcome outcome = c.store.RestoreEntry(
      entry, platform::FolderPart(source), nullptr, [&](const std::string&) { return overwrite; });
  switch (outcome) {
    case RestoreOutcome::Restored:
      c.out << source << ": restored\n";
      return kClean;
    case RestoreOutcome::DestinationDiffers:
      c.out << source << ": " << remedy::Explain(outcome)
            << " (--overwrite replaces it); the file stays in the quarantine\n";
      return kFound;
    case RestoreOutcome::NotInQuarantine:
      c.err << "morvanta-cli: " << source << ": not in quarantine\n";
      return kError;
    default:
      c.err << "morvanta-cli: " << source << ": cannot restore the file: "
            << remedy::Explain(outcome) << " (it stays in the quarantine)\n";
      // Only the not-written and busy failures add the hint about administrator rights.
      if (outcome == RestoreOutcome::NotWritten || outcome == RestoreOutcome::Busy)
        ExplainMissingRights(c.session, c.err);
      return kError;
  }
}

int Remove(Context& c, const std::string& path) {
  if (!TakeIndex(c)) return kError;
  const auto* entry = EntryOf(c, path);
  if (!entry) {
    c.err << "morvanta-cli: " << path << ": not in quarantine\n";
    return kError;
  }
  // The source is copied out before the removal and is not read afterwards through the pointer
  // into the index.
  const std::string source = entry->SourcePath;
  const RemoveOutcome outcome = c.store.RemoveFromQuarantine(source);
  switch (outcome) {
    case RemoveOutcome::Removed:
      c.out << source << ": removed from quarantine\n";
      return kClean;
    // CopyKept goes to the standard output with kFound and the rights hint, not as an error.
    case RemoveOutcome::CopyKept:
      c.out << source << ": " << remedy::Explain(outcome) << "\n";
      ExplainMissingRights(c.session, c.err);
      return kFound;
    case RemoveOutcome::IndexUnreadable:
      c.err << "morvanta-cli: cannot read the quarantine index " << c.store.IndexFile() << "\n";
      return kError;
    case RemoveOutcome::IndexNotWritten:
      c.err << "morvanta-cli: cannot write the quarantine index " << c.store.IndexFile() << "\n";
      ExplainMissingRights(c.session, c.err);
      return kError;
    default:
      c.err << "morvanta-cli: " << source << ": " << remedy::Explain(outcome) << "\n";
      if (outcome == RemoveOutcome::Busy) ExplainMissingRights(c.session, c.err);
      return kError;
  }
}

}  // namespace

// Turns slashes into backslashes and collapses runs of them once the path has two characters,
// which keeps a share's leading pair. For example, "C:/a//b" gives "C:\a\b".
std::string FullPath(const std::string& given, const std::string& currentFolder) {
  // One backslash between names, as the system writes a path; a share keeps its two.
  std::string path;
  for (char ch : given) {
    if (ch == '/') ch = '\\';
    if (ch == '\\' && path.size() >= 2 && path.back() == '\\') continue;
    path += ch;
  }
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  const bool share = platform::StartsWith(path, "\\\\");
  // A path with a drive and root, or a share path, is already full and is returned unchanged.
  if (drive || share) return path;
  if (path.size() >= 1 && path[0] == '\\' && currentFolder.size() >= 2)
    return currentFolder.substr(0, 2) + path;  // from the root of the current drive
  std::string folder = currentFolder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  // Leading "." and ".." steps are taken here, so that the index holds a plain path.
  while (true) {
    if (platform::StartsWith(path, ".\\")) {
      path.erase(0, 2);
    } else if (platform::StartsWith(path, "..\\")) {
      path.erase(0, 3);
      // The search starts before the folder's trailing backslash. "C:\a\b\" finds the backslash at
      // 4 and becomes "C:\a\". At "C:\" nothing is found, so ".." stops at the root.
      const size_t cut = folder.find_last_of('\\', folder.size() >= 2 ? folder.size() - 2 : 0);
      if (cut != std::string::npos && cut >= 2) folder.erase(cut + 1);
    } else {
      break;
    }
  }
  // Only leading steps are taken; a ".." later in the path stays as written.
  return folder + path;
}

int QuarantineCommand(app::Session& session, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err) {
  Context c{session, session.Quarantine(), out, err};
  // args[0] is "quarantine", so the action is args[1] and the options start at index 2.
  const std::string action = args.size() > 1 ? args[1] : "";
  if (action != "list" && action != "add" && action != "restore" && action != "remove") {
    if (action.empty())
      err << "morvanta-cli: quarantine needs an action (list, add, restore or remove)";
    else
      err << "morvanta-cli: unknown quarantine action " << action;
    err << "; see morvanta-cli quarantine --help\n";
    return kError;
  }
  const std::string command = "quarantine " + action;
  OptionReader r(args, 2, command, err);
  std::string operand;
  bool overwrite = false, json = false;
  while (r.Next()) {
    // Only list reads --json and only restore reads --overwrite. Any other argument to list is
    // refused. For the other actions it goes to Operand, which refuses options and a second
    // operand; the refusal is checked through Failed after the loop.
    if (action == "list" && r.Flag("--json"))
      json = true;
    else if (action == "restore" && r.Flag("--overwrite"))
      overwrite = overwrite ? r.Mistake("option --overwrite given twice") : true;
    else if (action != "list")
      r.Operand(operand);
    else
      r.Unknown();
  }
  if (r.Failed()) return kError;
  if (action == "list") return json ? ListAsJson(c) : List(c);
  // Every action but list needs an operand; add calls it FILE, while restore and remove call it
  // PATH.
  if (operand.empty()) {
    err << "morvanta-cli: " << command << " needs a " << (action == "add" ? "FILE" : "PATH")
        << "; see morvanta-cli " << command << " --help\n";
    return kError;
  }
  const std::string path = FullPath(operand, session.Platform().files.CurrentDirectory());
  if (action == "add") return Add(c, path);
  if (action == "restore") return Restore(c, path, overwrite);
  return Remove(c, path);
}

}  // namespace morvanta::cli
