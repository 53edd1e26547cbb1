#include "runs/database_update.h"

#include <optional>
#include <vector>

#include "app/server_settings.h"
#include "database/threat_database.h"
#include "update/accepted_list.h"
#include "update/database_check.h"
#include "update/http_get.h"
#include "update/program_version.h"
#include "update/signature.h"
#include "update/update_list.h"

namespace morvanta::runs {
namespace {

using Bytes = std::vector<uint8_t>;


class Updater {
 public:
  Updater(app::Session& s, const UpdateProgress& progress)
      : s_(s),
        p_(s.Platform()),
        progress_(progress),
        settings_(app::LoadServerSettings(p_.files, s.ProgramFolder())) {}

  DatabaseUpdateResult Run() {
    s_.RecordUpdateCheck(app::UpdateCheckState::Failed);
    const auto listBytes = FetchVerified(update::kListPath, update::kListFileName, nullptr);
    if (!listBytes) return Fail("cannot fetch the update list: " + lastError_);
    p_.files.DeleteFile(s_.ProgramFile(update::kListFileName));  // read once, then gone
    const auto list = update::ReadUpdateList(listBytes->data(), listBytes->size());
    if (!list) return Fail("the update list is not one of Morvanta Pro");
    if (!list->manifest) return Fail("the update list names none of the site's files");
    manifest_ = *list->manifest;
    // Never a list older than one taken before: a replayed list would lead back to the
    // database and program it named.
    const std::string statePath = s_.ProgramFile(update::kAcceptedListFileName);
    const update::AcceptedList accepted = update::LoadAcceptedList(p_.files, statePath);
    const update::ListAge age =
        update::CompareWithAccepted(accepted, manifest_.sequence, manifest_.published);
    if (age != update::ListAge::Current)
      return Fail(update::ListAgeText(age, accepted, manifest_.sequence, manifest_.published));
    const bool remembered = update::SaveAcceptedList(
        p_.files, statePath, {manifest_.sequence, manifest_.published});
    result_.listPublished = manifest_.published;
    result_.serverDate = list->databaseDate;
    result_.serverProgram = list->programVersion;
    s_.AskForLogUpload(list->logUploadWanted);
    s_.RecordUpdateCheck(app::UpdateCheckState::UpToDate);
    if (update::IsNewerProgram(list->programVersion) && Entry(update::FileRole::Program)) {
      s_.RecordUpdateCheck(app::UpdateCheckState::UpdateOffered);
      result_.outcome = UpdateOutcome::ProgramOutOfDate;
      return result_;
    }
    const std::string local = s_.DatabaseDate();
    localCounter_ = update::PartialUpdateCounter(local);
    // Only a database above this one is taken; a server behind it has nothing to give.
    if (local == list->databaseDate ||
        update::PartialUpdateCounter(list->databaseDate) <= localCounter_) {
      result_.outcome = UpdateOutcome::UpToDate;
      return result_;
    }
    s_.RecordUpdateCheck(app::UpdateCheckState::UpdateOffered);
    if (!remembered) return Fail("cannot write " + statePath);
    serverDate_ = list->databaseDate;
    const update::DatabaseUpdatePlan plan = update::PlanDatabaseUpdate(local, *list);
    if (plan.partial && plan.PieceCount() <= kMaxPiecesPerRun) return Partial(plan);
    return Whole();
  }

 private:
  DatabaseUpdateResult Partial(const update::DatabaseUpdatePlan& plan) {
    database::ThreatDatabase merged;
    merged.SetText(s_.Database().Content());
    if (plan.PieceCount() == 0) {  // the server is behind this database: nothing to fetch
      result_.outcome = UpdateOutcome::UpToDate;
      return result_;
    }
    std::string failure;
    for (uint64_t n = plan.first; n <= plan.last; ++n) {
      const auto piece =
          FetchVerified(update::PiecePath(n), "Upd.dat", Entry(update::FileRole::Piece, n));
      // Each piece carries its own number, so none is merged in another's place.
      if (!piece || piece->size() < update::kSmallestDatabaseFile ||
          update::PartialUpdateCounter(update::DateLineOfFile(piece->data(), piece->size())) != n ||
          !merged.ApplyUpdatePieceBytes(piece->data(), piece->size())) {
        // A later piece only makes sense on top of this one: the run ends here, and what
        // was merged so far is kept, so the next check goes on from it.
        failure = "cannot apply the update piece " + std::to_string(n) +
                  (piece ? std::string() : ": " + lastError_);
        break;
      }
      ++result_.piecesApplied;
    }
    p_.files.DeleteFile(s_.ProgramFile("Upd.dat"));
    if (result_.piecesApplied > 0) {
      const auto& text = merged.Content();
      if (update::CheckDatabaseText(text.data(), text.size()) != update::DatabaseCheck::Usable)
        return Fail("the merged database is damaged; files.dat is left as it was");
      if (failure.empty() && update::DateLineOfText(text.data(), text.size()) != serverDate_)
        return Fail("the merged database is not the one the update list names; files.dat is "
                    "left as it was");
      if (!merged.SaveScrambled(p_.files, s_.ProgramFile(database::kDatabaseFileName)))
        return Fail("cannot write files.dat");
      s_.LoadDatabase();
    }
    if (!failure.empty()) return Fail(failure);
    result_.outcome = UpdateOutcome::Updated;
    return result_;
  }

  DatabaseUpdateResult Whole() {
    result_.whole = true;
    const std::string download = "filess.dat";
    const auto bytes = FetchVerified(update::kWholeDatabasePath, download,
                                     Entry(update::FileRole::Database));
    if (!bytes) return Fail("cannot fetch the database: " + lastError_);
    if (bytes->size() < update::kSmallestDatabaseFile ||
        update::CheckDatabaseFile(bytes->data(), bytes->size()) != update::DatabaseCheck::Usable) {
      p_.files.DeleteFile(s_.ProgramFile(download));
      return Fail("the downloaded database is damaged; files.dat is left as it was");
    }
    const std::string date = update::DateLineOfFile(bytes->data(), bytes->size());
    if (date != serverDate_ || update::PartialUpdateCounter(date) <= localCounter_) {
      p_.files.DeleteFile(s_.ProgramFile(download));
      return Fail("the downloaded database is not the one the update list names; files.dat "
                  "is left as it was");
    }
    const auto loaded = database::ReplaceWithFullDownload(s_.Database(), p_.files, s_.ProgramFolder());
    if (!loaded.ok()) return Fail(loaded.message);
    result_.outcome = UpdateOutcome::Updated;
    return result_;
  }

  // The list's entry for a role; a role the list does not name cannot be fetched.
  const update::ManifestEntry* Entry(update::FileRole role, uint64_t piece = 0) const {
    return manifest_.Find(role, piece);
  }

  // Fetches a file of the update server into the program folder, and its signature beside
  // it; the file's bytes when the signature is the maker's and, but for the list itself, the
  // bytes are the ones the list names for the role. Otherwise both are deleted.
  std::optional<Bytes> FetchVerified(const std::string& path, const std::string& localName,
                                     const update::ManifestEntry* expected) {
    const bool isList = path == update::kListPath;
    if (!isList && !expected) {
      lastError_ = "the update list does not name " + path;
      return std::nullopt;
    }
    const std::string local = s_.ProgramFile(localName);
    const std::string signature = local + ".sig";
    const bool fetched =
        Fetch(path, local, isList ? update::kMaxListSize : expected->size) &&
        Fetch(update::SignaturePath(path), signature, update::kSignatureSize);
    const auto bytes = fetched ? p_.files.ReadAll(local) : std::nullopt;
    const auto sig = fetched ? p_.files.ReadAll(signature) : std::nullopt;
    p_.files.DeleteFile(signature);
    const bool makers =
        bytes && sig &&
        update::VerifyUpdateSignature(bytes->data(), bytes->size(), sig->data(), sig->size());
    if (makers && (isList || update::Matches(*expected, bytes->data(), bytes->size())))
      return bytes;
    if (makers) lastError_ = path + " is not the file the update list names for it";
    else if (fetched) lastError_ = "the signature of " + path + " is not the maker's";
    p_.files.DeleteFile(local);
    return std::nullopt;
  }

  // At most `maxBytes`, and within the settings' time limits; what fails leaves no file.
  bool Fetch(const std::string& path, const std::string& local, uint64_t maxBytes) {
    update::HttpGetProperties get;
    get.Agent = update::kProgramAgent;
    get.BinaryData = true;
    get.URL = "http://" + settings_.update.host + path;
    get.Port = settings_.update.port;
    get.FileName = local;
    get.MaxBytes = maxBytes;
    get.ConnectTimeoutSeconds = settings_.update.connectTimeoutSeconds;
    get.ReceiveTimeoutSeconds = settings_.update.receiveTimeoutSeconds;
    get.TransferTimeoutSeconds = settings_.update.transferTimeoutSeconds;
    const auto r = update::RunHttpTransfer(
        p_.internet, p_.files, get, [&](uint64_t total, uint64_t readed) {
          if (progress_) progress_(path, total, readed);
        });
    if (!r.success || r.readed == 0) {
      lastError_ = "no answer for http://" + settings_.update.host + ":" +
                   std::to_string(settings_.update.port) + path;
      if (!r.failure.empty()) lastError_ += ": " + r.failure;
      p_.files.DeleteFile(local);
      return false;
    }
    return true;
  }

  DatabaseUpdateResult Fail(const std::string& error) {
    result_.outcome = UpdateOutcome::Failed;
    result_.error = error;
    return result_;
  }

  app::Session& s_;
  platform::Platform& p_;
  const UpdateProgress& progress_;
  app::ServerSettings settings_;
  DatabaseUpdateResult result_;
  update::Manifest manifest_;
  uint64_t localCounter_ = 0;
  std::string serverDate_;  // line 2 of the list
  std::string lastError_;
};

}  // namespace

DatabaseUpdateResult UpdateDatabase(app::Session& session, const UpdateProgress& progress) {
  return Updater(session, progress).Run();
}

}  // namespace morvanta::runs
