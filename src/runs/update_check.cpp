/*
 * Runs one update check. Start aims Get2 at the signed list, and ListDone reads the list's
 * manifest. It refuses a list older than one accepted before, then offers a newer program or a
 * newer database. Get1 then fetches either a run of pieces, merged one by one onto the loaded
 * database text, or a whole database file. Get1's callbacks write to shared state: partialMode_,
 * partial_, lastPartial_, piecesMerged_ and partialRunBroken_, which are reset before each
 * database offer. Every download goes to the server_ read by Start, and each is capped at its
 * manifest entry's size.
 */
#include "runs/update_check.h"

#include <iterator>
#include <optional>
#include <vector>

#include "app/server_settings.h"
#include "runs/database_update.h"
#include "update/accepted_list.h"
#include "update/database_check.h"
#include "update/program_version.h"
#include "update/update_list.h"

namespace morvanta::runs {
namespace {

using common::Msg;
using common::Prompt;
using common::PromptKind;

// Every piece downloads into this same file, which is read, merged and deleted before the next
// piece is fetched.
constexpr char kPieceFileName[] = "Upd.dat";
constexpr char kWholeDownloadName[] = "filess.dat";

// Deletes the list file however the handler ends.
class ListFileGuard {
 public:
  // The destructor deletes the file, so every return in ListDone after the guard is built removes
  // the downloaded list.
  ListFileGuard(platform::Files& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~ListFileGuard() { files_.DeleteFile(path_); }
  ListFileGuard(const ListFileGuard&) = delete;
  ListFileGuard& operator=(const ListFileGuard&) = delete;

 private:
  platform::Files& files_;
  std::string path_;
};

// Get1 is set to wait, and the piece loop in ListDone reads partialRunBroken_ as soon as
// FetchIntoGet1 returns. Get2 is not set to wait.
void SetUpInstance(update::THTTPGet& get, bool binary, bool wait) {
  get.properties.AcceptTypes = "*/*";
  get.properties.Agent = update::kProgramAgent;
  get.properties.BinaryData = binary;
  get.properties.UseCache = false;
  get.properties.WaitThread = wait;
  get.Signed = true;
}

}  // namespace

std::string ConnectionMessageText() {
  const char* const lines[] = {
      "Cannot upgrade, please check your internet connection.",
      "",
      "Tips:",
      "1. Check if some firewall is disable Morvanta Pro internet connection.",
      "2. Open Microsoft Internet Explorer and Turn off option Work offline if it is active.",
      "3. Make sure that you have latest Microsoft Internet Explorer version.",
  };
  std::string text = lines[0];
  // Joins the lines with "\r". The empty second line therefore yields "\r\r" between the first
  // sentence and "Tips:".
  for (size_t i = 1; i < std::size(lines); ++i) text += std::string("\r") + lines[i];
  return text;
}

UpdateCheck::UpdateCheck(app::Session& session, common::UiTasks& tasks, UpdateCheckViews views)
    : Get1(session.Platform().internet, session.Platform().files, tasks, views.pump),
      Get2(session.Platform().internet, session.Platform().files, tasks, views.pump),
      session_(session),
      views_(views) {
  SetUpInstance(Get1, true, true);
  SetUpInstance(Get2, false, false);
  // Get1's three callbacks route into this object. OnError tells a cancel (no error box) from a
  // failure (error box).
  Get1.OnProgress = [this](update::THTTPGet&, uint64_t total, uint64_t readed) {
    Get1Progress(total, readed);
  };
  Get1.OnDoneFile = [this](update::THTTPGet&, const std::string&, uint64_t size) {
    Get1DoneFile(size);
  };
  Get1.OnError = [this](update::THTTPGet& get) {
    if (get.Cancelled())
      Get1Cancelled();
    else
      Get1Error();
  };
  Get2.OnDoneFile = [this](update::THTTPGet&, const std::string&, uint64_t size) {
    ListDone(size);
  };
  // A list that did not come (an error page, no signature) is taken as nothing fetched, so
  // the next "Update" tells the connection message.
  Get2.OnError = [this](update::THTTPGet&) { ListDone(0); };
}

void AimAtUpdateServer(update::THTTPGet& get, app::Session& session, const std::string& path,
                       const std::string& fileName) {
  // This overload reads the server settings anew on every call. Start reads them once and passes
  // them in, so one check uses one server.
  AimAtUpdateServer(get, session,
                    app::LoadServerSettings(session.Platform().files, session.ProgramFolder()).update,
                    path, fileName);
}

void AimAtUpdateServer(update::THTTPGet& get, app::Session& session,
                       const app::UpdateServerSettings& server, const std::string& path,
                       const std::string& fileName) {
  get.properties.URL = "http://" + server.host + path;
  get.properties.Port = server.port;
  get.properties.FileName = session.ProgramFile(fileName);
  get.properties.ConnectTimeoutSeconds = server.connectTimeoutSeconds;
  get.properties.ReceiveTimeoutSeconds = server.receiveTimeoutSeconds;
  get.properties.TransferTimeoutSeconds = server.transferTimeoutSeconds;
  // The list bounds itself; every other file is bounded by its entry in the list.
  get.properties.MaxBytes = get.Expected ? get.Expected->size : update::kMaxListSize;
}

void UpdateCheck::Start() {
  // A second click while the list is still downloading starts nothing. It still falls through to
  // tell the state of the previous check.
  if (Get2.Busy()) return;
  // Read once a check: its downloads all go to the same server.
  server_ = app::LoadServerSettings(session_.Platform().files, session_.ProgramFolder()).update;
  AimAtUpdateServer(Get2, session_, server_, update::kListPath, update::kListFileName);
  Get2.StartDownload();
}

void UpdateCheck::UpdateClick() {
  Start();
  // This reads the state recorded by an earlier ListDone, not the list Start has just asked for.
  switch (session_.LastUpdateCheck()) {
    case app::UpdateCheckState::UpToDate:
      views_.prompts.Tell(Prompt(PromptKind::UrgentInformation, Msg::AlreadyUpgraded,
                                 Msg(Msg::AlreadyUpgraded), Msg(Msg::Information)));
      break;
    case app::UpdateCheckState::Failed:
      views_.prompts.Tell(
          Prompt(PromptKind::UrgentError, Msg::None, ConnectionMessageText(), kConnectionErrorCaption));
      break;
    default:
      break;
  }
}

void UpdateCheck::ListDone(uint64_t size) {
  platform::Files& files = session_.Platform().files;
  // Failed is recorded first, so every early return below leaves Failed. Only a list that passes
  // the age check reaches UpToDate.
  session_.RecordUpdateCheck(app::UpdateCheckState::Failed);
  // Zero comes from Get2's OnError or from an empty download.
  if (size == 0) return;
  const std::string listPath = session_.ProgramFile(update::kListFileName);
  ListFileGuard guard(files, listPath);
  const auto bytes = files.ReadAll(listPath);
  const auto list = bytes ? update::ReadUpdateList(bytes->data(), bytes->size()) : std::nullopt;
  // A list without its manifest cannot say which files are the site's: taken as none.
  if (!list || !list->manifest) return;
  manifest_ = *list->manifest;
  // Never a list older than one taken before: a replayed list would lead back to the
  // database and program it named.
  const std::string statePath = session_.ProgramFile(update::kAcceptedListFileName);
  const update::AcceptedList accepted = update::LoadAcceptedList(files, statePath);
  // Only a list judged Current passes. An older or replayed one stops here with the state left at
  // Failed.
  if (update::CompareWithAccepted(accepted, manifest_.sequence, manifest_.published) !=
      update::ListAge::Current)
    return;
  // A list that could not be saved as accepted still sets the state, but the database offer below
  // is skipped for it.
  const bool remembered =
      update::SaveAcceptedList(files, statePath, {manifest_.sequence, manifest_.published});
  // Said, not refused: scanning goes on with what there is.
  if (update::IsStale(manifest_.published, now_()))
    views_.status0.SetText(update::StaleText(manifest_.published, now_()));
  session_.AskForLogUpload(list->logUploadWanted);
  session_.RecordUpdateCheck(app::UpdateCheckState::UpToDate);
  const std::string caption = Msg(Msg::Information);

  bool declined = false;
  const update::ManifestEntry* program = manifest_.Find(update::FileRole::Program);
  // A program upgrade is offered only when the version is newer and the manifest names the program
  // file. Accepting hands over to the window and ends here without any database offer.
  if (update::IsNewerProgram(list->programVersion) && program) {
    session_.RecordUpdateCheck(app::UpdateCheckState::UpdateOffered);
    views_.window.SetMainEnabled(false);
    const std::string question = Msg(Msg::ProgramOutOfDate) + "\r" + Msg(Msg::YourVersionIs) +
                                 update::RunningProgramVersionText() + "\r" + Msg(Msg::NewVersionIs) +
                                 list->programVersion;
    if (views_.prompts.Ask(Prompt(PromptKind::Question, Msg::ProgramOutOfDate, question, caption))) {
      views_.window.StartProgramUpgrade(Msg(Msg::NewVersionIs) + list->programVersion, *program);
      return;
    }
    declined = true;
  }
  views_.window.SetMainEnabled(true);
  // Only a database above this one is offered; a server behind it has nothing to give.
  localCounter_ = update::PartialUpdateCounter(session_.DatabaseDate());
  serverDate_ = list->databaseDate;
  // Nothing is offered when the dates match, the server's counter is not higher, or the list was
  // not remembered.
  if (session_.DatabaseDate() == list->databaseDate ||
      update::PartialUpdateCounter(list->databaseDate) <= localCounter_ || !remembered)
    return;
  // When a newer program was declined, the database is not offered. The user is told to upgrade
  // the program first.
  if (declined) {
    views_.window.SetMainEnabled(false);
    views_.prompts.Tell(Prompt(PromptKind::UrgentError, Msg::UpgradeProgramFirst,
                               Msg(Msg::UpgradeProgramFirst), caption));
    views_.window.SetMainEnabled(true);
    return;
  }

  session_.RecordUpdateCheck(app::UpdateCheckState::UpdateOffered);
  views_.window.SetMainEnabled(false);
  // The run state is reset here, so flags from an earlier run cannot break or finish this one.
  partialMode_ = false;
  partial_ = lastPartial_ = piecesMerged_ = 0;
  partialRunBroken_ = false;
  const std::string question =
      Msg(Msg::DatabaseOutOfDate) + "\r" + Msg(Msg::DownloadDatabaseUpdating) + list->databaseDate;
  const bool yes =
      views_.prompts.Ask(Prompt(PromptKind::Question, Msg::DatabaseOutOfDate, question, caption));
  views_.window.SetMainEnabled(true);
  if (!yes) return;

  const update::DatabaseUpdatePlan plan = update::PlanDatabaseUpdate(session_.DatabaseDate(), *list);
  // Pieces are used only when the plan is partial and has at most kMaxPiecesPerRun pieces.
  // Otherwise the whole database is fetched. merged_ starts as the current database text.
  if (plan.partial && plan.PieceCount() <= kMaxPiecesPerRun) {
    lastPartial_ = plan.last;
    merged_.SetText(session_.Database().Content());
    // With first 5 and last 7, pieces 5, 6 and 7 are fetched, and piece 7's Get1DoneFile finishes
    // the run. If piece 6 fails, the loop breaks. FinishPartialRun then saves the text with piece
    // 5 merged, skipping the date check.
    for (uint64_t n = plan.first; n <= plan.last && plan.PieceCount() > 0; ++n) {
      views_.pump.ProcessPendingMessages();
      partialMode_ = true;
      partial_ = n;
      views_.window.SetUpdateButtonsEnabled(false);
      FetchIntoGet1(update::FileRole::Piece, n, kPieceFileName);
      // A later piece only makes sense on top of this one: a piece that did not come ends
      // the run, and what was merged before it is kept.
      if (partialRunBroken_) {
        if (piecesMerged_ > 0) FinishPartialRun();
        break;
      }
    }
    return;
  }
  views_.window.SetUpdateButtonsEnabled(false);
  // The whole database lands in its own file, not in the database file. Get1DoneFile checks it
  // before anything is replaced.
  FetchIntoGet1(update::FileRole::Database, 0, kWholeDownloadName);
  views_.window.SetMainEnabled(true);
}

void UpdateCheck::FetchIntoGet1(update::FileRole role, uint64_t piece,
                                const std::string& fileName) {
  const update::ManifestEntry* entry = manifest_.Find(role, piece);
  // Get1Error also marks a partial run broken, so the piece loop stops.
  if (!entry) {  // a file the list does not name is never fetched
    Get1Error();
    return;
  }
  Get1.Expected = *entry;
  AimAtUpdateServer(Get1, session_, server_, update::RolePath(role, piece), fileName);
  views_.label2.SetText(Msg(Msg::UpdatingDatabase));
  // Cancel is offered only while the download is under way.
  views_.window.SetUpdateCancellable(true);
  Get1.StartDownload();
  views_.window.SetUpdateCancellable(false);
}

void UpdateCheck::CancelDownload() { Get1.CancelDownload(); }

void UpdateCheck::Get1Progress(uint64_t totalSize, uint64_t readed) {
  views_.status0.SetText(Msg(Msg::Downloading) + std::to_string(readed) + "/" +
                         std::to_string(totalSize) + Msg(Msg::Bytes));
}

void UpdateCheck::Get1DoneFile(uint64_t size) {
  platform::Files& files = session_.Platform().files;
  // A file this small is deleted and a partial run is marked broken. No error box is shown; only
  // the buttons are enabled again.
  if (size < update::kSmallestDatabaseFile) {
    files.DeleteFile(Get1.properties.FileName);
    if (partialMode_) partialRunBroken_ = true;
    views_.window.SetUpdateButtonsEnabled(true);
    return;
  }
  if (partialMode_) {
    views_.status0.SetText(Msg(Msg::FinishedPrefix) + std::to_string(partial_) + "/" +
                           std::to_string(lastPartial_));
    const std::string piece = session_.ProgramFile(kPieceFileName);
    // Each piece carries its own number, so none is merged in another's place.
    const auto bytes = files.ReadAll(piece);
    // A piece merges only if it could be read, the counter of its date line equals partial_, and
    // ApplyUpdatePiece succeeds. The piece file is deleted whether or not it merged.
    const bool merged =
        bytes &&
        update::PartialUpdateCounter(update::DateLineOfFile(bytes->data(), bytes->size())) ==
            partial_ &&
        merged_.ApplyUpdatePiece(files, piece);
    files.DeleteFile(piece);
    if (!merged) {
      partialRunBroken_ = true;
      Get1Error();
      return;
    }
    ++piecesMerged_;
    lastPieceSize_ = size;
    // Until the last piece arrives, control returns to the loop in ListDone, which fetches the
    // next piece.
    if (partial_ < lastPartial_) return;
    FinishPartialRun();
    return;
  }
  // The whole database replaces "files.dat" only once it decodes to a database.
  const std::string download = session_.ProgramFile(kWholeDownloadName);
  const auto bytes = files.ReadAll(download);
  const std::string date = bytes ? update::DateLineOfFile(bytes->data(), bytes->size()) : "";
  // A whole download must decode as usable, carry exactly the list's date, and have a counter
  // above the local one. Otherwise it is deleted.
  if (!bytes ||
      update::CheckDatabaseFile(bytes->data(), bytes->size()) != update::DatabaseCheck::Usable ||
      date != serverDate_ || update::PartialUpdateCounter(date) <= localCounter_) {
    files.DeleteFile(download);
    Get1Error();
    return;
  }
  if (!database::ReplaceWithFullDownload(session_.Database(), files, session_.ProgramFolder()).ok()) {
    Get1Error();
    return;
  }
  TellDatabaseUpdated(size);
}

void UpdateCheck::FinishPartialRun() {
  const auto& text = merged_.Content();
  const std::string databasePath = session_.ProgramFile(database::kDatabaseFileName);
  // A whole run ends at the list's database; one cut short at the last piece that came.
  const bool whole = !partialRunBroken_;
  if (update::CheckDatabaseText(text.data(), text.size()) != update::DatabaseCheck::Usable ||
      (whole && update::DateLineOfText(text.data(), text.size()) != serverDate_) ||
      !merged_.SaveScrambled(session_.Platform().files, databasePath)) {
    partialRunBroken_ = true;
    Get1Error();
    return;
  }
  // piecesMerged_ is cleared so the loop in ListDone does not finish the run a second time. The
  // database is then reloaded from the file just saved.
  piecesMerged_ = 0;
  session_.LoadDatabase();
  TellDatabaseUpdated(lastPieceSize_);
}

void UpdateCheck::TellDatabaseUpdated(uint64_t size) {
  const std::string date = session_.DatabaseDate();
  views_.label2.SetText(Msg(Msg::DatabaseUpdatedDate) + date);
  views_.status2.SetText(Msg(Msg::LastUpdate) + date);
  // The main window stays disabled while the box is shown and is enabled again afterwards, as
  // around every other box here.
  views_.window.SetMainEnabled(false);
  views_.prompts.Tell(Prompt(PromptKind::UrgentInformation, Msg::DatabaseUpdatedLastDate,
                             Msg(Msg::DatabaseUpdatedLastDate) + date, kDatabaseUpdatedCaption));
  views_.window.SetMainEnabled(true);
  views_.status0.SetText(Msg(Msg::FinishedPrefix) + std::to_string(size) + Msg(Msg::Bytes));
  views_.window.SetUpdateButtonsEnabled(true);
}

// The user's choice, or the program's end: said where the progress was, no box.
void UpdateCheck::Get1Cancelled() {
  // This marks the run broken, so the piece loop breaks and keeps what was already merged.
  if (partialMode_) partialRunBroken_ = true;
  views_.status0.SetText(kUpdateCancelledText);
  views_.window.RefreshDateTexts();
  views_.window.SetUpdateButtonsEnabled(true);
}

void UpdateCheck::Get1Error() {
  // Marking the run broken here also covers a piece the manifest does not name and a piece that
  // failed to merge.
  if (partialMode_) partialRunBroken_ = true;
  views_.label2.SetText(Msg(Msg::CannotUpdateStatus));
  views_.prompts.Tell(Prompt(PromptKind::UrgentError, Msg::CannotUpdateDatabase,
                             Msg(Msg::CannotUpdateDatabase)));
  views_.window.RefreshDateTexts();
  views_.window.SetUpdateButtonsEnabled(true);
}

}  // namespace morvanta::runs
