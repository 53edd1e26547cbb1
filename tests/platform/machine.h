// The machine a contract test runs on: one implementation of the platform, plus places of
// the test's own (a scratch folder, a scratch registry key) that are removed afterwards, and
// what only tests do to a machine, which the platform's interfaces do not carry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_services.h"
#include "platform/platform.h"

namespace morvanta::testing {

enum class MachineKind { Fake, Win32 };

class Machine {
 public:
  static std::unique_ptr<Machine> Create(MachineKind kind);
  // The kinds this build can test: the fake everywhere, Win32 on Windows.
  static std::vector<MachineKind> Available();
  static std::string KindName(MachineKind kind);

  virtual ~Machine();
  virtual platform::Platform Get() = 0;
  virtual bool IsReal() const = 0;
  // The full path of a helper program ("sleeper.exe", "test_service.exe").
  virtual std::string HelperPath(const std::string& exeName) = 0;
  // Makes a folder that leads to another (a junction, or what the machine has of the kind);
  // false when the machine cannot make one.
  virtual bool MakeFolderLink(const std::string& link, const std::string& target) = 0;
  // Removes such a link, never what it leads to.
  virtual bool RemoveFolderLink(const std::string& link) = 0;
  // Makes a file that leads to another (a symbolic link); false when the machine cannot.
  // The machine removes the file links it made when it goes, before its scratch folder.
  virtual bool MakeFileLink(const std::string& link, const std::string& target) = 0;
  // Removes such a link, never what it leads to.
  virtual bool RemoveFileLink(const std::string& link) = 0;
  // Gives an existing file another name (a hard link); false when the machine cannot.
  virtual bool MakeHardLink(const std::string& name, const std::string& existing) = 0;
  // Takes this process's access to an existing folder or file away (its listing and its
  // content); `why` says why when the machine cannot (false). Given back when it goes.
  virtual bool DenyAccess(const std::string& path, std::string& why) = 0;
  // The files the system will delete when it next starts, and taking one off that list
  // again (a test must not leave the machine's list longer).
  virtual std::vector<std::string> RestartDeletes() = 0;
  virtual void ForgetRestartDelete(const std::string& path) = 0;
  // Copies a helper program to `to` with all the system reads of it (its version resource).
  virtual bool CopyHelper(const std::string& exeName, const std::string& to) = 0;
  // Makes `path` the current folder of this process; false when the system refuses.
  virtual bool ChangeCurrentDirectory(const std::string& path) = 0;
  // The drive that shows the whole file system of the host the system runs on (Wine's Z:),
  // found past the platform's own code; nothing on a system without one.
  virtual std::optional<std::string> HostRootDrive() = 0;
  // The text of a REG_SZ value below HKEY_CURRENT_USER as any other program reads it, past
  // the platform's own registry code.
  virtual std::optional<std::string> StoredText(const std::string& keyPath,
                                                const std::string& valueName) = 0;
  // Lets everyone read an existing key but no one change it (a DACL granting read access
  // alone, on the real system), as a standard user meets the machine-wide keys; false when
  // the machine cannot. The machine gives the key its own access back when it goes.
  virtual bool MakeKeyReadOnly(platform::RegRoot root, const std::string& path) = 0;
  // Gives such a key its access back at once.
  virtual bool RestoreKeyAccess(platform::RegRoot root, const std::string& path) = 0;
  // Sets a variable of this process's environment; an empty value removes it.
  virtual void SetEnvironmentValue(const std::string& name, const std::string& value) = 0;
  // Registers an own-process service, and removes one (a running one is removed once it
  // stops); false when the manager refuses.
  virtual bool RegisterService(const platform::fake::NewService& service) = 0;
  virtual bool RemoveService(const std::string& keyName) = 0;
  // Makes a shell link; false for a target of MAX_PATH or more, which a link cannot hold.
  virtual bool CreateShortcut(const std::string& linkPath, const std::string& target) = 0;
  // Starts a program with a command line; its identifier, or nothing. The system starts a
  // program only from a path shorter than MAX_PATH.
  virtual std::optional<uint32_t> StartProgram(const std::string& commandLine) = 0;
  // Waits until the process has ended; false when it still runs after `milliseconds`. A
  // process that is not there (any more) has ended.
  virtual bool WaitForExit(uint32_t pid, uint32_t milliseconds) = 0;
  // Ends a process with exit code 0, without waiting; false when it could not be ended.
  virtual bool TerminateProcess(uint32_t pid) = 0;
  // Deletes a key and everything below it; false when there is none, and for an empty path.
  virtual bool DeleteKeyTree(platform::RegRoot root, const std::string& path) = 0;
  // Copies a file; with `failIfExists` an existing target is refused, otherwise replaced.
  virtual bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;

  // An empty folder of this test's own, without a trailing backslash.
  const std::string& Scratch() const { return scratch_; }
  std::string ScratchPath(const std::string& name) const { return scratch_ + "\\" + name; }
  // A key below HKEY_CURRENT_USER of this test's own; it does not exist at first.
  const std::string& ScratchKey() const { return scratchKey_; }
  // A tag of this test's own for names in places other test processes share (the real Run
  // keys, the Startup folder); on the real machine it carries the process id.
  const std::string& Tag() const { return tag_; }

 protected:
  // Creates the scratch places; called by Create once the platform is up.
  void MakeScratch(const std::string& parentFolder, const std::string& uniqueTag);
  // Removes them again; called by each machine's destructor, while its platform still is.
  void RemoveScratch();

 private:
  std::string scratch_;
  std::string scratchKey_;
  std::string tag_;
  bool hasScratch_ = false;
};

// Deletes a folder with everything in it; false when something stayed. Folder links are
// removed with `removeLink` (RemoveDirectory when none is given), never entered.
bool DeleteTree(platform::Files& files, const std::string& folder,
                const std::function<bool(const std::string&)>& removeLink = {});

}  // namespace morvanta::testing
