/*
 * Holds five root trees of shared Node objects. OpenKey and CreateKey walk a backslash-separated
 * path through children keyed by case-folded names and hand out FakeKey objects that share the
 * node. DeleteKeyTree unlinks a subtree and marks every node in it deleted, so keys already open
 * on it keep their node but refuse reads and changes. Write denials and failing value changes are
 * kept as lists of root and folded path, and Below tests whether a path lies at or under any of
 * them.
 */
#include "platform/fake/fake_registry.h"
#include "platform/text.h"

#include <algorithm>

namespace morvanta::platform::fake {
namespace {

constexpr uint32_t kErrorKeyDeleted = 1018;

// Empty segments are dropped, so "A\\\\B\\" and "\\A\\B" both give {"A", "B"}, and "" gives no
// parts, which names the root itself.
std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Reads and lists answer empty or nothing without touching error_; writes and deletes go through
// MayChange, which sets error_ when it refuses.
class FakeKey : public RegistryKey {
 public:
  // A key opened for writing only cannot be read or listed, as on Windows.
  FakeKey(std::shared_ptr<FakeRegistry::Node> node, bool canRead, bool canWrite, bool changesFail)
      : node_(std::move(node)), canRead_(canRead), canWrite_(canWrite), changesFail_(changesFail) {}

  std::vector<std::string> ListValueNames() override {
    std::vector<std::string> names;
    if (node_->deleted || !canRead_) return names;
    // Values come in first-written order, since they are kept in a vector.
    for (const auto& v : node_->values) names.push_back(v.first);
    return names;
  }

  std::vector<std::string> ListSubKeys() override {
    std::vector<std::string> names;
    if (node_->deleted || !canRead_) return names;
    // Each key is listed under the name it was first created with, in the order of the folded map
    // keys.
    for (const auto& c : node_->children) names.push_back(c.second->name);
    return names;
  }

  std::optional<RegValue> ReadValue(const std::string& name) override {
    if (node_->deleted || !canRead_) return std::nullopt;
    auto it = FindValue(name);
    if (it == node_->values.end()) return std::nullopt;
    return it->second;
  }

  bool WriteValue(const std::string& name, const RegValue& value) override {
    if (!MayChange()) return false;
    auto it = FindValue(name);
    // An existing value keeps its place and its first spelling of the name; only the data changes.
    if (it != node_->values.end())
      it->second = value;
    else
      node_->values.emplace_back(name, value);
    error_ = {};
    return true;
  }

  bool DeleteValue(const std::string& name) override {
    if (!MayChange()) return false;
    auto it = FindValue(name);
    if (it == node_->values.end()) {
      error_ = FakeRegistry::NotFound();
      return false;
    }
    node_->values.erase(it);
    error_ = {};
    return true;
  }

  // Succeeds for any key not deleted, whatever its access.
  bool Flush() override { return !node_->deleted; }
  SystemError LastError() const override { return error_; }

 private:
  bool MayChange() {
    // Deletion is checked first, so a deleted key reports the deleted-key error even when it also
    // lacks write access.
    if (node_->deleted) {
      error_ = {kErrorKeyDeleted, "Illegal operation attempted on a registry key that has been marked for deletion."};
      return false;
    }
    if (!canWrite_ || changesFail_) {
      error_ = FakeRegistry::Denied();
      return false;
    }
    return true;
  }

  std::vector<std::pair<std::string, RegValue>>::iterator FindValue(const std::string& name) {
    // A linear scan that compares without case, since value names are stored as written.
    return std::find_if(node_->values.begin(), node_->values.end(),
                        [&](const auto& v) { return EqualsNoCase(v.first, name); });
  }

  std::shared_ptr<FakeRegistry::Node> node_;
  bool canRead_;
  bool canWrite_;
  bool changesFail_;
  SystemError error_;
};

void MarkDeleted(FakeRegistry::Node& node) {
  node.deleted = true;
  // Recursive, so every key below also refuses use through handles opened earlier.
  for (auto& c : node.children) MarkDeleted(*c.second);
}

}  // namespace

FakeRegistry::FakeRegistry() {
  for (int i = 0; i < 5; ++i) {
    roots_[i] = std::make_shared<Node>();
    // Each root sits at the index of its RegRoot value cast to int, 0 to 4, as Find and CreateKey
    // index it.
    roots_[i]->name = RegRootName(static_cast<RegRoot>(i));
  }
}

std::shared_ptr<FakeRegistry::Node> FakeRegistry::Find(RegRoot root, const std::string& path) {
  auto node = roots_[static_cast<int>(root)];
  for (const auto& part : SplitKeyPath(path)) {
    // Each part is folded, so "Software\\Foo" finds a key created as "SOFTWARE\\foo".
    auto it = node->children.find(FoldCase(part));
    if (it == node->children.end()) return nullptr;
    node = it->second;
  }
  return node;
}

std::unique_ptr<RegistryKey> FakeRegistry::OpenKey(RegRoot root, const std::string& path,
                                                   RegAccess access) {
  auto node = Find(root, path);
  if (!node) {
    error_ = NotFound();
    return nullptr;
  }
  // Any access but Read counts as a write, and any access but Write allows reading.
  const bool wantsWrite = access != RegAccess::Read;
  // Denial is checked only once the key is found, so a missing key under a denied path reports not
  // found.
  if (wantsWrite && Below(writeDenied_, root, path)) {
    error_ = Denied();
    return nullptr;
  }
  error_ = {};
  return std::make_unique<FakeKey>(node, access != RegAccess::Write, wantsWrite,
                                   Below(changesFail_, root, path));
}

std::unique_ptr<RegistryKey> FakeRegistry::CreateKey(RegRoot root, const std::string& path) {
  // Unlike OpenKey, the denial is checked before anything else. The whole path is then created,
  // reusing existing keys.
  if (Below(writeDenied_, root, path)) {
    error_ = Denied();
    return nullptr;
  }
  error_ = {};
  auto node = roots_[static_cast<int>(root)];
  for (const auto& part : SplitKeyPath(path)) {
    auto& child = node->children[FoldCase(part)];
    if (!child) {
      child = std::make_shared<Node>();
      // A new key keeps the spelling of its first creation; later calls with other case reuse it.
      child->name = part;
    }
    node = child;
  }
  return std::make_unique<FakeKey>(node, true, true, Below(changesFail_, root, path));
}

// Set-up alone: what the program asks LastError about stays as it was.
bool FakeRegistry::DeleteKeyTree(RegRoot root, const std::string& path) {
  auto parts = SplitKeyPath(path);
  // An empty path would name a root, which cannot be deleted.
  if (parts.empty() || Below(writeDenied_, root, path)) return false;
  std::string leaf = parts.back();
  parts.pop_back();
  std::string parentPath;
  // The trailing backslash does no harm, since SplitKeyPath drops empty segments.
  for (const auto& p : parts) parentPath += p + "\\";
  auto parent = Find(root, parentPath);
  if (!parent) return false;
  auto it = parent->children.find(FoldCase(leaf));
  if (it == parent->children.end()) return false;
  MarkDeleted(*it->second);
  // Unlinks the key from the tree, while open FakeKeys keep the node alive through their
  // shared_ptr.
  parent->children.erase(it);
  return true;
}

SystemError FakeRegistry::Denied() { return {kErrorAccessDenied, "Access is denied."}; }

SystemError FakeRegistry::NotFound() {
  return {kErrorFileNotFound, "The system cannot find the file specified."};
}

void FakeRegistry::DenyWrite(RegRoot root, const std::string& path) {
  writeDenied_.emplace_back(root, FoldCase(path));
}

void FakeRegistry::AllowWrite(RegRoot root, const std::string& path) {
  const std::string folded = FoldCase(path);
  // Removes only entries with exactly this folded path; a denial set on a parent key stays in
  // force.
  writeDenied_.erase(std::remove_if(writeDenied_.begin(), writeDenied_.end(),
                                    [&](const auto& d) { return d.first == root && d.second == folded; }),
                     writeDenied_.end());
}

void FakeRegistry::FailValueChanges(RegRoot root, const std::string& path) {
  changesFail_.emplace_back(root, FoldCase(path));
}

bool FakeRegistry::Below(const PathList& list, RegRoot root, const std::string& path) {
  const std::string folded = FoldCase(path);
  for (const auto& d : list) {
    if (d.first != root) continue;
    // The backslash in the prefix test keeps "Soft" from matching "Software": "software\\x" is
    // below "software", but "softwarex" is not.
    if (folded == d.second || folded.rfind(d.second + "\\", 0) == 0) return true;
  }
  return false;
}

}  // namespace morvanta::platform::fake
