/*
 * Runs the language window. FillList puts the language files of the program folder into a list
 * box, and "Apply" is enabled only while a line is selected. "Apply" applies and remembers the
 * chosen file. It hides the window only on success; otherwise it tells why and stays open.
 * "Default" stores the built-in language and then calls the replaceable restart_ callback. "Save"
 * writes the current texts as a template to a path the user chooses, then confirms in a box.
 */
#include "ui/language_window.h"

#include "app/language_setting.h"
#include "app/prompt_boxes.h"
#include "app/window_components.h"

namespace morvanta::ui {
namespace {

enum { kListId = 10, kApplyId, kDefaultId, kSaveId };

// Dispatches every queued message without waiting. ListLanguageFiles receives it as a callback, so
// messages are served whenever the listing calls it.
void PumpPending() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

TFormL::TFormL(app::Session& session, WindowTexts& texts, HWND owner)
    : session_(session), texts_(texts) {
  WindowArgs args;
  args.caption = kCaption;
  args.width = 370;
  args.height = 240;
  args.owner = owner;
  args.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  Create(args);
  HWND w = Handle();
  auto design = [](const char* name) { return app::DesignCaption(app::WindowId::Language, name); };
  List1.Create(w, kListId, {10, 10, 180, 220});
  // Wide enough for translated captions.
  xpButton1.Create(w, kApplyId, design("xpButton1"), {200, 10, 160, 26});
  xpButton2.Create(w, kDefaultId, design("xpButton2"), {200, 44, 160, 26});
  xpButton3.Create(w, kSaveId, design("xpButton3"), {200, 204, 160, 26});
  // "Apply" starts disabled and follows the selection, through List1Click and FillList.
  xpButton1.Enable(false);
  components_.Add("xpButton1", xpButton1);
  components_.Add("xpButton2", xpButton2);
  components_.Add("xpButton3", xpButton3);

  SaveDialog1.title = "Save default language";
  SaveDialog1.filter = {"Text files (*.txt)", "*.txt", "All files (*.*)", "*.*"};
  SaveDialog1.owner = w;

  // The default restart opens the program's own module through the shell, then ends this process
  // with exit code 1. SetRestart can replace it.
  restart_ = [this] {
    session_.Platform().shell.Open(session_.Platform().system.ModulePath());
    ::ExitProcess(kRestartExitCode);
  };
}

void TFormL::FillList() {
  List1.Clear();
  for (const std::string& name :
       app::ListLanguageFiles(session_.Platform().files, session_.ProgramFolder(), PumpPending))
    List1.AddItem(name);
  // The enabled state is re-read from the list as filled rather than assumed.
  xpButton1.Enable(List1.Selected() >= 0);
}

void TFormL::List1Click() { xpButton1.Enable(List1.Selected() >= 0); }

void TFormL::xpButton1Click() {
  const int selected = List1.Selected();
  // With nothing selected the name is empty: nothing is applied and the window just hides.
  const std::string language = selected >= 0 ? List1.ItemText(selected) : "";
  if (!language.empty()) {
    // A refused file changes no text and is not remembered; the window stays open so that
    // another can be chosen.
    const app::LanguageOutcome outcome = app::ApplyAndRememberLanguage(
        session_.Platform().registry, session_.Platform().files, session_.ProgramFolder(),
        language, texts_, session_.Catalog());
    if (!outcome.Applied()) {
      TellRefused(Handle(), language, outcome);
      return;
    }
  }
  Hide();
}

void TFormL::xpButton2Click() {
  // If the setting cannot be written, the window hides and no restart happens. The program
  // restarts only after a successful write.
  if (!app::WriteLanguageSetting(session_.Platform().registry, app::kDefaultLanguage)) {
    Hide();
    return;
  }
  restart_();
}

void TFormL::xpButton3Click() {
  // "Default.txt" is proposed as the file name on every save.
  SaveDialog1.fileName = app::kTemplateFileName;
  const auto path = session_.Platform().dialogs.ChooseFileToSave(SaveDialog1);
  // A cancelled save dialog returns no path: nothing is written and no box is shown.
  if (!path) return;
  // A template that cannot be written is not reported.
  app::WriteLanguageTemplate(session_.Platform().files, *path, texts_, session_.Catalog());
  platform::Message message;
  message.text = kSavedText;
  message.caption = app::kApplicationTitle;
  message.owner = Handle();
  session_.Platform().dialogs.Show(message);
}

void TFormL::TellRefused(HWND owner, const std::string& language,
                         const app::LanguageOutcome& outcome) {
  const common::MessageCatalog& catalog = session_.Catalog();
  platform::Message message = app::MessageBoxFor(
      {common::PromptKind::Error, common::Msg::LanguageNotApplied,
       app::LanguageRefusalText(language, outcome, catalog)},
      catalog);
  message.owner = owner;
  session_.Platform().dialogs.Show(message);
}

bool TFormL::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // A selection change on the list enables or disables "Apply". Other notifications that are not
  // clicks go to default handling. A click from any id is marked handled, even one that matches no
  // button.
  if (id == kListId && code == LBN_SELCHANGE) List1Click();
  else if (code != BN_CLICKED) return false;
  else if (id == kApplyId) xpButton1Click();
  else if (id == kDefaultId) xpButton2Click();
  else if (id == kSaveId) xpButton3Click();
  result = 0;
  return true;
}

}  // namespace morvanta::ui
