#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "base/Ui.h"
#include "view/MenuTables.h"

class CommandRouter;

// Builds Qt menus from the menu tables. The main menu and the command bar share one QAction
// per command id (ActionSet); the pop-up menus are built for the moment they show, their
// states taken from the update handlers right then.
class ActionSet final : public QObject {
  Q_OBJECT

 public:
  // router must outlive the set; triggered actions go to it, then to afterCommand.
  ActionSet(const CommandRouter& router, QObject* parent);

  // The action of id, made on first use with the table's text.
  QAction* Action(int id, const QString& text);
  QAction* Find(int id) const;
  const std::map<int, QAction*>& actions() const { return actions_; }

  // Runs the update handler of id and shows its result on the action: enabled, check mark,
  // and the handler's text or else the table's.
  void Update(int id);
  // Runs the updates of every action directly in menu (its sub-menus update when they show).
  void UpdateMenu(QMenu& menu);

  // Fills menu from entries with the set's actions; each sub-menu updates its items when it
  // is about to show.
  void Fill(QMenu& menu, std::span<const MenuEntry> entries);

  std::function<void(int)> afterCommand;

 private:
  const CommandRouter& router_;
  std::map<int, QAction*> actions_;
  std::map<int, QString> tableTexts_;
};

// A menu made for the moment from entries, states from router now; the action's data is its
// command id.
void FillMenuOnce(QMenu& menu, std::span<const MenuEntry> entries, const CommandRouter& router);
// A menu made for the moment from the core's items.
void FillMenuItems(QMenu& menu, const std::vector<MenuItem>& items);
