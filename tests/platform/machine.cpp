/*
 * Builds the machines a contract suite runs on: a fake one around a FakePlatform, or the Win32 one
 * on Windows builds, as Create chooses. The fake sets up its helper programs, their version
 * resource and a host root drive in its constructor, then hands each test-only operation to the
 * matching part of its FakePlatform. The base class owns the scratch folder and key: MakeScratch
 * clears any leftovers under a new tag and creates the folder, and RemoveScratch deletes both at
 * most once, guarded by hasScratch_. DeleteTree empties a folder depth-first, removing links
 * without entering them.
 */
#include "machine.h"

#include <cstdio>

#include "platform/fake/fake_platform.h"

namespace morvanta::testing {

std::unique_ptr<Machine> CreateWin32Machine();  // machine_win32.cpp, Windows builds only

namespace {

// What test_service.rc gives the real helper.
platform::fake::FakeVersionInfo TestServiceVersion() {
  platform::fake::FakeVersionInfo info;
  // A single translation, language 0x0409 with code page 1252; the block name 040904E4 is those
  // two numbers in hex, so lookups must use this exact prefix.
  info.translations = {{0x0409, 1252}};
  const std::string block = "\\StringFileInfo\\040904E4\\";
  info.strings[block + "CompanyName"] = "Morvanta Test";
  info.strings[block + "LegalCopyright"] = "Copyright (C) Morvanta Test";
  return info;
}

class FakeMachine : public Machine {
 public:
  FakeMachine() {
    fake_.files.PutFile(HelperPath("sleeper.exe"), "MZ sleeper helper program");
    fake_.files.PutFile(HelperPath("test_service.exe"), "MZ test service program");
    fake_.system.SetVersionInfo(HelperPath("test_service.exe"), TestServiceVersion());
    fake_.folders.SetHostRoot("Z:\\");  // as under Wine
    fake_.files.SetConcurrentReads(true);  // as the system's
    // Runs in FakeMachine's constructor body, so the virtual calls inside MakeScratch (Get,
    // RemoveFolderLink, DeleteKeyTree) reach FakeMachine's overrides and fake_ is already built.
    MakeScratch("C:\\scratch", "fake");
  }
  // The destructor body runs before fake_ is destroyed, so RemoveScratch can still clean up
  // through Get.
  ~FakeMachine() override { RemoveScratch(); }
  platform::Platform Get() override { return fake_.Get(); }
  bool IsReal() const override { return false; }
  std::string HelperPath(const std::string& exeName) override {
    return "C:\\helpers\\" + exeName;
  }
  bool MakeFolderLink(const std::string& link, const std::string& target) override {
    fake_.files.MakeFolderLink(link, target);
    return true;
  }
  bool RemoveFolderLink(const std::string& link) override { return fake_.files.RemoveDirectory(link); }
  // As Windows shows a symbolic link: marked, and deleted by name as the link itself.
  bool MakeFileLink(const std::string& link, const std::string& target) override {
    fake_.files.MakeFileLink(link, target);
    return true;
  }
  bool RemoveFileLink(const std::string& link) override { return fake_.files.DeleteFile(link); }
  // The fake keeps one name per file.
  bool MakeHardLink(const std::string&, const std::string&) override { return false; }
  bool DenyAccess(const std::string& path, std::string&) override {
    fake_.files.DenyAccess(path);
    return true;
  }
  std::vector<std::string> RestartDeletes() override { return fake_.files.RestartDeletes(); }
  void ForgetRestartDelete(const std::string& path) override { fake_.files.ForgetRestartDelete(path); }
  bool CopyHelper(const std::string& exeName, const std::string& to) override {
    // CopyFile is called with failIfExists true, so an existing target makes this fail; the fake
    // keeps version info by path, so the copy gets its own below.
    if (!fake_.files.CopyFile(HelperPath(exeName), to, true)) return false;
    if (exeName == "test_service.exe") fake_.system.SetVersionInfo(to, TestServiceVersion());
    return true;
  }
  bool ChangeCurrentDirectory(const std::string& path) override {
    if (!fake_.files.DirectoryExists(path)) return false;
    fake_.files.SetCurrentDirectory(path);
    return true;
  }
  // Must name the same drive as SetHostRoot in the constructor, or the host-root contract test
  // sees two different answers.
  std::optional<std::string> HostRootDrive() override { return "Z:\\"; }
  std::optional<std::string> StoredText(const std::string& keyPath,
                                        const std::string& valueName) override {
    auto key = fake_.registry.OpenKey(platform::RegRoot::CurrentUser, keyPath,
                                      platform::RegAccess::Read);
    // A missing key or value, and any value whose type is not a string, all give nothing.
    auto value = key ? key->ReadValue(valueName) : std::nullopt;
    if (!value || value->type != platform::RegType::String) return std::nullopt;
    return value->AsText();
  }
  bool MakeKeyReadOnly(platform::RegRoot root, const std::string& path) override {
    // Only a key that already opens for reading can be made read-only.
    if (!fake_.registry.OpenKey(root, path, platform::RegAccess::Read)) return false;
    fake_.registry.DenyWrite(root, path);
    return true;
  }
  bool RestoreKeyAccess(platform::RegRoot root, const std::string& path) override {
    fake_.registry.AllowWrite(root, path);
    return true;
  }
  void SetEnvironmentValue(const std::string& name, const std::string& value) override {
    fake_.system.SetEnvironmentValue(name, value);
  }
  bool RegisterService(const platform::fake::NewService& service) override {
    return fake_.services.Create(service);
  }
  bool RemoveService(const std::string& keyName) override { return fake_.services.Delete(keyName); }
  bool CreateShortcut(const std::string& linkPath, const std::string& target) override {
    return fake_.shell.CreateShortcut(linkPath, target);
  }
  std::optional<uint32_t> StartProgram(const std::string& commandLine) override {
    return fake_.processes.Start(commandLine);
  }
  bool WaitForExit(uint32_t pid, uint32_t milliseconds) override {
    return fake_.processes.WaitForExit(pid, milliseconds);
  }
  bool TerminateProcess(uint32_t pid) override { return fake_.processes.Terminate(pid); }
  bool DeleteKeyTree(platform::RegRoot root, const std::string& path) override {
    return fake_.registry.DeleteKeyTree(root, path);
  }
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    return fake_.files.CopyFile(from, to, failIfExists);
  }

 private:
  platform::fake::FakePlatform fake_;
};

}  // namespace

std::unique_ptr<Machine> Machine::Create(MachineKind kind) {
#ifdef _WIN32
  if (kind == MachineKind::Win32) return CreateWin32Machine();
#endif
  (void)kind;
  // Off Windows the kind is ignored and every kind, Win32 included, gets the fake.
  return std::make_unique<FakeMachine>();
}

std::vector<MachineKind> Machine::Available() {
#ifdef _WIN32
  return {MachineKind::Fake, MachineKind::Win32};
#else
  return {MachineKind::Fake};
#endif
}

std::string Machine::KindName(MachineKind kind) {
  return kind == MachineKind::Fake ? "Fake" : "Win32";
}

Machine::~Machine() {}

void Machine::MakeScratch(const std::string& parentFolder, const std::string& uniqueTag) {
  // Shared by every machine in the process, so each call gets a new tag: the first call with
  // "fake" gives tag "fake-1", folder "C:\scratch\morvanta-test-fake-1" and key
  // "Software\MorvantaTest\fake-1".
  static int counter = 0;
  auto p = Get();
  p.files.CreateDirectory(parentFolder);
  tag_ = uniqueTag + "-" + std::to_string(++counter);
  scratch_ = parentFolder + "\\morvanta-test-" + tag_;
  // Removes whatever an earlier run left under the same name before the folder is created empty;
  // links go through the machine's own RemoveFolderLink.
  DeleteTree(p.files, scratch_, [this](const std::string& link) { return RemoveFolderLink(link); });
  p.files.CreateDirectory(scratch_);
  scratchKey_ = "Software\\MorvantaTest\\" + tag_;
  // The result is ignored: the key usually does not exist, which DeleteKeyTree reports as false.
  DeleteKeyTree(platform::RegRoot::CurrentUser, scratchKey_);
  hasScratch_ = true;
}

void Machine::RemoveScratch() {
  // Makes a second call, or a call without MakeScratch, do nothing.
  if (!hasScratch_) return;
  auto p = Get();
  DeleteTree(p.files, scratch_, [this](const std::string& link) { return RemoveFolderLink(link); });
  DeleteKeyTree(platform::RegRoot::CurrentUser, scratchKey_);
  hasScratch_ = false;
}

bool DeleteTree(platform::Files& files, const std::string& folder,
                const std::function<bool(const std::string&)>& removeLink) {
  if (auto entries = files.List(folder + "\\*")) {
    for (const auto& e : *entries) {
      // Entering these would recurse into the folder itself or its parent.
      if (e.name == "." || e.name == "..") continue;
      std::string path = folder + "\\" + e.name;
      if (e.attributes & platform::attr::ReparsePoint) {
        // A link that cannot be removed as a folder, such as a file link, is then deleted by name
        // as a file; its target is never listed.
        if (removeLink ? !removeLink(path) : !files.RemoveDirectory(path)) files.DeleteFile(path);
      } else if (e.IsDirectory()) {
        DeleteTree(files, path, removeLink);
      } else {
        // Clears attributes such as read-only that could stop the deletion.
        files.SetAttributes(path, platform::attr::Normal);
        files.DeleteFile(path);
      }
    }
  }
  // Each failure above is ignored; the result only says whether the folder is gone, so a folder
  // that never existed (List fails) also gives true.
  files.RemoveDirectory(folder);
  return !files.Exists(folder);
}

}  // namespace morvanta::testing
