#pragma once

#include <vector>

#include "view/CommandTable.h"

// Routes a menu command through the owners' tables in order (the view, then the document,
// then the application), as the platform's frame does: the first table that has the id
// handles it. An id that no table has is shown disabled and does nothing.
class CommandRouter {
 public:
  // Tables are consulted in the order they were added; each must outlive the router.
  void AddTable(const CommandTable& table) { tables_.push_back(&table); }

  bool Has(int id) const { return Owner(id) != nullptr; }
  // Runs the owner's handler; false when no table has the id.
  bool Execute(int id) const;
  // The owner's state of the item; disabled when no table has the id.
  CommandState State(int id) const;

 private:
  const CommandTable* Owner(int id) const;
  std::vector<const CommandTable*> tables_;
};
