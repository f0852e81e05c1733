#include "dialogs/FileBrowserDialog.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "base/Text.h"
#include "base/Ui.h"
#include "data/LandmarkExchange.h"

namespace {

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool GlobMatch(std::u16string_view name, std::u16string_view glob) {
  // Iterative match with one back-track point for the last "*".
  size_t n = 0, g = 0, starG = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (g < glob.size() && (glob[g] == u'?' || Folded(glob[g]) == Folded(name[n]))) {
      ++n, ++g;
    } else if (g < glob.size() && glob[g] == u'*') {
      starG = g++;
      starN = n;
    } else if (starG != std::u16string_view::npos) {
      g = starG + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == u'*') ++g;
  return g == glob.size();
}

// The list box's order: letters in either case alike, then by code unit.
bool ListOrder(const FileBrowserDialog::Entry& a, const FileBrowserDialog::Entry& b) {
  auto fold = [](std::u16string s) {
    for (char16_t& c : s) c = Folded(c);
    return s;
  };
  std::u16string fa = fold(a.text), fb = fold(b.text);
  return fa != fb ? fa < fb : a.text < b.text;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entries of a folder with their kinds; names that are not UTF-8 are left out (a path
// made from their text could not reach them again), and so are the hidden ones.
struct FolderItem {
  std::u16string name;
  bool directory;
};
std::vector<FolderItem> ReadFolder(const std::string& folder) {
  std::vector<FolderItem> items;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return items;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    std::u16string wide = Utf16FromUtf8(name);
    if (Utf8FromUtf16(wide) != name) continue;
    struct stat info {};
    if (stat((folder + "/" + name).c_str(), &info) != 0) continue;
    items.push_back({wide, S_ISDIR(info.st_mode)});
  }
  return items;
}

std::u16string Tail(const std::u16string& text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace

std::u16string FileBrowserDialog::ParentFolder(const std::u16string& folder) {
  size_t slash = folder.rfind(u'/');
  if (slash == std::u16string::npos || slash + 1 == folder.size()) return {};
  return folder.substr(0, slash);
}

bool FileBrowserDialog::Matches(const std::u16string& name, const std::u16string& pattern) {
  std::u16string_view glob = pattern;
  if (!glob.empty() && glob[0] == u'/') glob.remove_prefix(1);
  if (glob == u"*.*") return true;
  return GlobMatch(name, glob);
}

void FileBrowserDialog::Open() {
  if (saveMode) {
    nameWritable = true;
    confirmText = u"書出";
  }
  ListFolder();
}

void FileBrowserDialog::ListFolder() {
  folderField = folder;
  entries.clear();
  selected = -1;
  // The root is the empty folder; its listing is that of "/".
  const std::string path = folder.empty() ? std::string("/") : Utf8FromUtf16(folder);
  const std::vector<FolderItem> items = ReadFolder(path);
  for (const FolderItem& item : items) {
    if (!item.directory && Matches(item.name, pattern))
      entries.push_back({u" " + item.name, EntryKind::File});
  }
  for (const FolderItem& item : items) {
    if (item.directory) entries.push_back({u"∇[" + item.name + u"]", EntryKind::Folder});
  }
  if (!folder.empty()) entries.push_back({kParentText, EntryKind::Parent});
  std::stable_sort(entries.begin(), entries.end(), ListOrder);
}

void FileBrowserDialog::OnSelectionChanged(int row) {
  nameField.clear();
  selected = row >= 0 && row < static_cast<int>(entries.size()) ? row : -1;
  if (selected < 0) return;
  const Entry entry = entries[static_cast<size_t>(selected)];
  switch (entry.kind) {
    case EntryKind::File:
      nameField = entry.text.substr(1);
      resultPath = folder + u"/" + nameField;
      break;
    case EntryKind::Folder:
      resultPath.clear();
      folder = folder + u"/" + entry.text.substr(2, entry.text.size() - 3);
      ListFolder();
      break;
    case EntryKind::Parent:
      resultPath.clear();
      GoUp();
      break;
  }
}

void FileBrowserDialog::OnDoubleTap(int row) {
  OnSelectionChanged(row);
  if (!saveMode) OnConfirm();
}

void FileBrowserDialog::OnUp() {
  resultPath.clear();
  GoUp();
}

void FileBrowserDialog::GoUp() {
  folder = ParentFolder(folder);
  ListFolder();
}

bool FileBrowserDialog::OnConfirm() {
  if (saveMode) {
    std::u16string name = nameField;
    // A name must stay a name: parts of a path could write outside the folder shown, and
    // no name at all would only make a hidden file of the extension.
    if (name.empty() || name.find(u'/') != std::u16string::npos ||
        name.find(u'\0') != std::u16string::npos) {
      return false;
    }
    const std::u16string extension = Tail(pattern, 4);
    if (Tail(name, 4) != extension) name += extension;
    resultPath = folder + u"/" + name;
    const std::string path = Utf8FromUtf16(resultPath);
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
      // Only a plain file that may be written is replaced; anything else keeps the dialog.
      if (!S_ISREG(info.st_mode) || access(path.c_str(), W_OK) != 0) return false;
      if (ui_.MessageBox(kOverwriteQuestion, kMessageCaption, MessageButtons::YesNo,
                         MessageIcon::Question) != MessageResult::Yes) {
        return false;
      }
    }
  }
  if (resultPath.empty()) return false;
  closed_ = true;
  accepted_ = true;
  return true;
}
