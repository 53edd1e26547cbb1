/*
 * Builds the program's windows and runs its message loop. A captioned popup of no size gives the
 * task bar its button, passes activation, restore and close on to the main form, and runs the
 * session's pending tasks when kRunTasksMessage is posted to it. CreateWindows must run before
 * Run: the main form comes first, since the others take it or its handle as owner, then their
 * texts are registered and the saved language applied.
 */
#include "ui/application.h"

#include "app/language_setting.h"

#include <commctrl.h>

namespace morvanta::ui {

ApplicationWindow::ApplicationWindow(const std::string& title) {
  WindowArgs args;
  args.caption = title;
  args.x = args.y = 0;
  args.width = args.height = 0;
  args.clientSize = false;
  // Visible but of no size: what the task bar needs to show a button with the title.
  args.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;
  Create(args);
}

bool ApplicationWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (message) {
    // Posted by the wake callback set in the Application constructor, so queued tasks run on this
    // thread.
    case kRunTasksMessage:
      if (tasks_) tasks_->RunPending();
      result = 0;
      return true;
    case WM_ACTIVATE:
      // Activating the task bar button activates the main window.
      if (LOWORD(wParam) != WA_INACTIVE && main_ && ::IsWindowEnabled(main_)) {
        ::SetActiveWindow(main_);
        result = 0;
        return true;
      }
      return false;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam, so they are masked before the compare;
      // returning false still lets this window restore itself.
      if ((wParam & 0xFFF0) == SC_RESTORE && main_) ::ShowWindow(main_, SW_RESTORE);
      return false;
  }
  return false;
}

void ApplicationWindow::OnClose() {
  if (main_) ::PostMessageW(main_, WM_CLOSE, 0, 0);
}

Application::Application(app::Session& session) : session_(session) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The downloads' workers hand their progress and ends to this thread through the
  // application window, which lives as long as the program.
  appWindow_.SetTasks(&session_.Tasks());
  HWND wake = appWindow_.Handle();
  // The callback holds only the handle; PostMessageW lets any thread wake the loop.
  session_.Tasks().SetWake([wake] { ::PostMessageW(wake, ApplicationWindow::kRunTasksMessage, 0, 0); });
}

Application::~Application() = default;

bool Application::CreateWindows() {
  form1_ = std::make_unique<TForm1>(session_, *this, appWindow_.Handle());
  appWindow_.SetMainWindow(form1_->Handle());
  // A false FormCreate returns before the other forms exist, so Get must not be asked for them
  // then.
  if (!form1_->FormCreate()) return false;
  HWND owner = form1_->Handle();
  form2_ = std::make_unique<TForm2>(*form1_, session_.Platform().registry);
  form1_->SetChooser(form2_.get());
  form3_ = std::make_unique<TForm3>(session_, *form1_);
  form4_ = std::make_unique<TForm4>(session_, owner);
  form1_->SetUpgradeWindow(form4_.get());
  form9_ = std::make_unique<TForm9>(session_, owner);
  frmMain_ = std::make_unique<TfrmMain>(owner, session_);
  form12_ = std::make_unique<TForm12>(session_, *form1_);
  formIG_ = std::make_unique<TFormIG>(session_, owner);
  formL_ = std::make_unique<TFormL>(session_, texts_, owner);
  formR_ = std::make_unique<TFormR>(session_, owner,
                                    [this] { form12_->ShowFor(formR_->Handle()); });

  texts_.Add(WindowId::Main, form1_->Components());
  texts_.Add(WindowId::Chooser, form2_->Components());
  texts_.Add(WindowId::FullScan, form3_->Components());
  texts_.Add(WindowId::Upgrade, form4_->Components());
  texts_.Add(WindowId::QuarantineManager, form9_->Components());
  texts_.Add(WindowId::ToolWindow, frmMain_->Components());
  texts_.Add(WindowId::Language, formL_->Components());
  texts_.Add(WindowId::LogOptimizer, form12_->Components());
  formL_->FillList();
  // The saved language, once every window exists. Whatever fails here leaves the built-in
  // texts; a file that is there but refused is told of once the main window shows.
  platform::Platform& p = session_.Platform();
  const auto outcome = app::ApplySavedLanguage(p.registry, p.files, session_.ProgramFolder(),
                                               texts_, session_.Catalog());
  // A file that could not be read passes silently; any other refusal is kept with the saved name,
  // empty when none is stored, for TellRefusedLanguage.
  if (outcome && !outcome->Applied() && outcome->result != app::ApplyResult::CannotRead)
    refusedLanguage_ = {app::ReadLanguageSetting(p.registry).value_or(""), *outcome};
  return true;
}

void Application::TellRefusedLanguage() {
  if (!refusedLanguage_) return;
  // Copied and cleared before telling, so the refusal is told at most once.
  const auto refused = *refusedLanguage_;
  refusedLanguage_.reset();
  formL_->TellRefused(form1_->Handle(), refused.first, refused.second);
}

int Application::Run() {
  ::ShowWindow(appWindow_.Handle(), SW_SHOWNOACTIVATE);
  form1_->Show();
  TellRefusedLanguage();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Dialog keys go to the active window's controls; a message handled there is not dispatched
    // again.
    if (::IsDialogMessageW(::GetActiveWindow(), &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  // The loop ends at WM_QUIT, whose wParam is the exit code.
  return static_cast<int>(message.wParam);
}

Window& Application::Get(WindowId id) {
  switch (id) {
    case WindowId::Main: return *form1_;
    case WindowId::Chooser: return *form2_;
    case WindowId::FullScan: return *form3_;
    case WindowId::Upgrade: return *form4_;
    case WindowId::QuarantineManager: return *form9_;
    case WindowId::ToolWindow: return *frmMain_;
    case WindowId::LogOptimizer: return *form12_;
    case WindowId::IgnoreList: return *formIG_;
    case WindowId::Language: return *formL_;
    case WindowId::ReportManager: return *formR_;
  }
  return *form1_;
}

}  // namespace morvanta::ui
