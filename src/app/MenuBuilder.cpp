/*
 * Turns menu tables and item lists into Qt menus and ties their actions to command ids. In an
 * ActionSet an id has one shared QAction: a trigger runs the router and then afterCommand, and
 * states are refreshed from the router when a filled menu is about to show. The two free functions
 * instead make fresh actions with their states set once and connect nothing, so their caller has
 * to act on the chosen action's data.
 */
#include "app/MenuBuilder.h"

#include "app/InterfaceLanguage.h"
#include "base/CommandIds.h"
#include "view/CommandRouter.h"

namespace {

// The tables' and the update handlers' texts in the interface's language.
QString Q(const std::u16string& text) { return Translated(text); }

// Checkable is set before checked because Qt shows a check mark only on a checkable action. An
// empty state text brings the table's text back, so a handler's earlier text does not linger.
void ShowState(QAction& action, const CommandState& state, const QString& tableText) {
  action.setEnabled(state.enabled);
  action.setCheckable(state.checked);
  action.setChecked(state.checked);
  action.setText(state.text.empty() ? tableText : Q(state.text));
}

bool IsRecentFile(int id) {
  return id >= command::kRecentFirst && id < command::kRecentFirst + command::kRecentCount;
}

}  // namespace

ActionSet::ActionSet(const CommandRouter& router, QObject* parent)
    : QObject(parent), router_(router) {}

// The first call for an id fixes its table text; a later call gets the same action and its text
// argument is ignored. Both maps are filled together, which lets Update rely on a table text for
// any action Find returns.
QAction* ActionSet::Action(int id, const QString& text) {
  auto it = actions_.find(id);
  if (it != actions_.end()) return it->second;
  auto* action = new QAction(text, this);
  action->setData(id);
  // The command bar's images are for the bar; the device's menus show texts only.
  action->setIconVisibleInMenu(false);
  connect(action, &QAction::triggered, this, [this, id] {
    router_.Execute(id);
    if (afterCommand) afterCommand(id);
  });
  actions_[id] = action;
  tableTexts_[id] = text;
  return action;
}

QAction* ActionSet::Find(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void ActionSet::Update(int id) {
  QAction* action = Find(id);
  if (!action) return;
  const CommandState state = router_.State(id);
  ShowState(*action, state, tableTexts_[id]);
  // The recent-file list shows as many entries as it has; the first stands as the grayed
  // placeholder while it is empty.
  if (IsRecentFile(id) && id != command::kRecentFirst) action->setVisible(state.enabled);
}

void ActionSet::UpdateMenu(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    // Separators and sub-menu titles carry no command id; their data would read as 0.
    if (action->isSeparator() || action->menu()) continue;
    Update(action->data().toInt());
  }
}

void ActionSet::Fill(QMenu& menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSeparator()) {
      menu.addSeparator();
    } else if (entry.IsSubMenu()) {
      QMenu* sub = menu.addMenu(Q(entry.text));
      Fill(*sub, entry.children);
    } else if (entry.id == command::kRecentFirst) {
      // The platform replaces the placeholder by the list's entries.
      for (int i = 0; i < command::kRecentCount; ++i) {
        // All the slots are made now, with consecutive ids and the placeholder's text, so Update
        // only has to show or hide them later.
        QAction* recent = Action(entry.id + i, Q(entry.text));
        if (i > 0) recent->setVisible(false);  // until the list has that many
        menu.addAction(recent);
      }
    } else {
      menu.addAction(Action(entry.id, Q(entry.text)));
    }
  }
  // The recursion above makes this connection for a sub-menu too. Filling the same menu twice
  // would append its entries again and update it twice per showing.
  connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { UpdateMenu(menu); });
}

void FillMenuOnce(QMenu& menu, std::span<const MenuEntry> entries, const CommandRouter& router) {
  for (const MenuEntry& entry : entries) {
    if (entry.IsSeparator()) {
      menu.addSeparator();
    } else if (entry.IsSubMenu()) {
      QMenu* sub = menu.addMenu(Q(entry.text));
      FillMenuOnce(*sub, entry.children, router);
    } else if (entry.id == command::kRecentFirst) {
      for (int i = 0; i < command::kRecentCount; ++i) {
        const CommandState state = router.State(entry.id + i);
        // Stops at the first disabled slot after slot 0, so enabled slots must be consecutive:
        // with two files, slots 0 and 1 are added and slot 2 ends the loop. With none, slot 0
        // alone stays, as the placeholder.
        if (i > 0 && !state.enabled) break;
        QAction* action = menu.addAction(Q(entry.text));
        action->setData(entry.id + i);
        ShowState(*action, state, Q(entry.text));
      }
    } else {
      QAction* action = menu.addAction(Q(entry.text));
      action->setData(entry.id);
      const CommandState state = router.State(entry.id);
      ShowState(*action, state, Q(entry.text));
      // "閉じる" has no handler and only closes the menu; it stays choosable.
      if (entry.id == command::kCloseMenu) action->setEnabled(true);
    }
  }
}

void FillMenuItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    // Children are tested before the id, so a sub-menu whose own id is 0 is not taken for a
    // separator.
    if (!item.children.empty()) {
      QMenu* sub = menu.addMenu(Q(item.text));
      FillMenuItems(*sub, item.children);
    } else if (item.id == 0) {
      menu.addSeparator();
    } else {
      QAction* action = menu.addAction(Q(item.text));
      action->setData(item.id);
      action->setEnabled(item.enabled);
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
    }
  }
}
