#pragma once

class CMyKurevoView;
class CommandTable;
class Ui;

// The GPX commands of the "ﾂｰﾙ" menu and the "目印ファイル" sub-menu: the document's, with the
// view redrawn after an import. Importing a track replaces the document's track and so
// belongs to the document's file commands (DocumentCommands).
class GpxViewCommands {
 public:
  // Registers the handlers into table; everything must outlive the commands.
  GpxViewCommands(CMyKurevoView& view, CommandTable& table, Ui& ui);
  GpxViewCommands(const GpxViewCommands&) = delete;
  GpxViewCommands& operator=(const GpxViewCommands&) = delete;

 private:
  CMyKurevoView& view_;
  Ui& ui_;
};
