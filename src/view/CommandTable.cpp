/*
 * Stores the handlers by id and falls back to defaults where one is missing.
 */
#include "view/CommandTable.h"

void CommandTable::Add(int id, Handler handler, UpdateHandler update) {
  // Adding an id again replaces both handlers, even with an empty update.
  entries_[id] = Entry{std::move(handler), std::move(update)};
}

bool CommandTable::Execute(int id) const {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.handler) return false;
  it->second.handler();
  return true;
}

CommandState CommandTable::State(int id) const {
  CommandState state;
  auto it = entries_.find(id);
  if (it != entries_.end() && it->second.update) it->second.update(state);
  return state;
}
