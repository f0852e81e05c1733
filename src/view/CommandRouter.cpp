/*
 * Searches the tables anew on each call, so ids added later count.
 */
#include "view/CommandRouter.h"

const CommandTable* CommandRouter::Owner(int id) const {
  for (const CommandTable* table : tables_) {
    if (table->Has(id)) return table;
  }
  return nullptr;
}

bool CommandRouter::Execute(int id) const {
  const CommandTable* owner = Owner(id);
  // An owner without a handler also gives false; later tables are not tried.
  return owner && owner->Execute(id);
}

CommandState CommandRouter::State(int id) const {
  const CommandTable* owner = Owner(id);
  if (!owner) {
    CommandState state;
    state.enabled = false;
    return state;
  }
  return owner->State(id);
}
