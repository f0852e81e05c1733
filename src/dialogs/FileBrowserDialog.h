#pragma once

#include <string>
#include <vector>

class Ui;

// "開く": the program's own small file chooser. It shows one folder at a time - the matching
// files, the sub-folders and an entry leading to the parent folder - and gives back one full
// path. In save mode ("書出") a new name may be typed and an existing file is overwritten
// only after a question.
//
// Paths are this machine's, "/" separating their parts. A folder is given without a trailing
// "/", the empty folder standing for the root of the file system; the pattern starts with
// "/" ("/*.mm5"), since the two are joined as they are, and its last four characters are
// the extension added in save mode.
class FileBrowserDialog {
 public:
  enum class EntryKind { File = 0, Folder = 1, Parent = 2 };
  struct Entry {
    std::u16string text;
    EntryKind kind;
  };
  static constexpr char16_t kParentText[] = u"△[上のフォルダへ]";
  static constexpr char16_t kOverwriteQuestion[] = u"上書きしますか？";

  explicit FileBrowserDialog(Ui& ui) : ui_(ui) {}

  // Set by the caller before Open; resultPath is read after OK.
  bool saveMode = false;
  std::u16string pattern = u"/*.txt";
  std::u16string folder;
  std::u16string resultPath;

  // What the controls show. The widget writes the typed name into nameField.
  std::u16string folderField;  // 1000
  std::u16string nameField;    // 1010, writable in save mode only
  bool nameWritable = false;
  std::u16string confirmText = u"開く";  // button 1: "開く", "書出" in save mode
  std::vector<Entry> entries;            // 1019, sorted by their text
  int selected = -1;

  void Open();
  // The list's selection changed (-1: none).
  void OnSelectionChanged(int row);
  // A double tap on an entry: a selection change, then in open mode the confirmation.
  void OnDoubleTap(int row);
  // Button "上".
  void OnUp();
  // Button 1. True when the dialog ends with OK.
  bool OnConfirm();
  // Button "ｷｬﾝｾﾙ".
  void OnCancel() { closed_ = true, accepted_ = false; }

  bool closed() const { return closed_; }
  bool accepted() const { return accepted_; }

  // The parent of a folder: the root for a folder without "/" or ending with one.
  static std::u16string ParentFolder(const std::u16string& folder);
  // Whether a file name matches the pattern's part after its "/" ("*" and "?", letters in
  // either case as the device's file search; "*.*" matches every name).
  static bool Matches(const std::u16string& name, const std::u16string& pattern);

 private:
  void ListFolder();
  void GoUp();

  Ui& ui_;
  bool closed_ = false;
  bool accepted_ = false;
};
