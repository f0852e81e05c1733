#pragma once

#include <functional>
#include <map>
#include <string>

// Menu commands of one owner by their numeric ids: a handler and, for items that show a
// state, an update handler run before the menu shows. The widget builds its menus from the
// ids and texts and asks the table.
struct CommandState {
  bool enabled = true;
  bool checked = false;
  std::u16string text;  // empty: the menu's own text stays
};

class CommandTable {
 public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(CommandState&)>;

  void Add(int id, Handler handler, UpdateHandler update = nullptr);

  bool Has(int id) const { return entries_.count(id) != 0; }
  // Runs the handler; false for an unknown id.
  bool Execute(int id) const;
  // The item's state: enabled, unchecked, own text unless the update handler says otherwise.
  CommandState State(int id) const;

 private:
  struct Entry {
    Handler handler;
    UpdateHandler update;
  };
  std::map<int, Entry> entries_;
};
