/*
 * Shows the landmark editor's model in a dialog and passes the user's actions to it. Typing is
 * copied into the model's controls at once; clicks and list choices call a model method, after
 * which ShowModel() redraws the widgets from the model. The model also decides when the dialog
 * ends: ShowModel() sees closed() and calls done(). The showing_ flag is set while the widgets are
 * being filled, so that signals caused by the redraw are not taken for the user's actions.
 */
#include "app/LandmarkEditorWidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/WidgetText.h"
#include "dialogs/LandmarkEditor.h"
#include "geo/Coordinates.h"

LandmarkEditorWidget::LandmarkEditorWidget(LandmarkEditor& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(ToQString(u"目印"));
  name_ = new QLineEdit(this);
  name_->setObjectName("name");
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("text");
  // Room for three lines of text plus 12 pixels: a line spacing of 16 gives a height of 60.
  text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 3 + 12);
  text_->installEventFilter(this);
  visible_ = new QCheckBox(Translated(u"表示", "shown"), this);
  visible_->setObjectName("visible");
  range_ = new QLineEdit(this);
  range_->setObjectName("range");
  range_->setMaximumWidth(70);
  // The text given here only lasts until the first ShowModel(), which replaces it with the model's
  // registerText.
  register_ = Button(u"登録", "register", [this] { model_.OnRegister(); });
  delete_ = Button(u"削除", "delete", [this] { model_.OnDelete(); });
  latitude_ = new QLabel(this);
  latitude_->setObjectName("latitude");
  longitude_ = new QLabel(this);
  longitude_->setObjectName("longitude");
  tokyo_ = new QCheckBox(ToQString(u"TYO"), this);
  tokyo_->setObjectName("tokyo");
  list_ = new QListWidget(this);
  list_->setObjectName("landmarks");

  auto arrow = [this](const char16_t* text, const char* name, LandmarkEditor::Arrow direction) {
    auto* button = new QPushButton(ToQString(text), this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
    connect(button, &QPushButton::clicked, this, [this, direction] {
      model_.OnArrow(direction);
      ShowModel();
    });
    return button;
  };

  auto* top = new QHBoxLayout;
  top->addWidget(name_, 1);
  top->addWidget(register_);
  top->addWidget(delete_);

  auto* options = new QHBoxLayout;
  options->addWidget(visible_);
  options->addWidget(new QLabel(ToQString(u"範囲"), this));
  options->addWidget(range_);
  options->addStretch(1);
  options->addWidget(Button(u"PLAY", "play", [this] { model_.OnPlay(); }));
  options->addWidget(Button(u"FOLD", "fold", [this] { model_.OnFold(); }));
  options->addWidget(Button(u"REC", "rec", [this] { model_.OnRecord(); }));

  auto* arrows = new QGridLayout;
  arrows->setSpacing(2);
  arrows->addWidget(arrow(u"↑", "up", LandmarkEditor::Arrow::Up), 0, 1);
  arrows->addWidget(arrow(u"←", "left", LandmarkEditor::Arrow::Left), 1, 0);
  arrows->addWidget(arrow(u"→", "right", LandmarkEditor::Arrow::Right), 1, 2);
  arrows->addWidget(arrow(u"↓", "down", LandmarkEditor::Arrow::Down), 2, 1);

  auto* position = new QGridLayout;
  position->addWidget(latitude_, 0, 0, 1, 2);
  position->addWidget(longitude_, 1, 0, 1, 2);
  position->addWidget(tokyo_, 2, 0);
  position->addWidget(Button(u"詳", "details", [this] { model_.OnDetails(); }), 2, 1,
                      Qt::AlignLeft);
  position->setColumnStretch(1, 1);
  // The field and its button exist only if the model shows a coordinate at construction;
  // ShowModel() therefore tests coordinate_ before using it.
  if (model_.ShowsCoordinate()) {
    coordinate_ = new QLineEdit(this);
    coordinate_->setObjectName("coordinate");
    coordinate_->setPlaceholderText(
        Translated(CoordinateFormatName(CoordinateFormatFromInt(model_.coordinateFormat))));
    connect(coordinate_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.controls.coordinate = FromQString(text); });
    connect(coordinate_, &QLineEdit::returnPressed, this, [this] {
      model_.OnCoordinateEntered();
      ShowModel();
    });
    position->addWidget(coordinate_, 3, 0, 1, 2);
    position->addWidget(Button(u"移動", "fromCoordinate", [this] { model_.OnCoordinateEntered(); }),
                        3, 2);
  }

  auto* middle = new QHBoxLayout;
  middle->addLayout(position, 1);
  middle->addLayout(arrows);

  auto* history = new QHBoxLayout;
  if (model_.hasHere) {
    auto* sorted = new QCheckBox(ToQString(u"近い順"), this);
    sorted->setObjectName("sortByDistance");
    connect(sorted, &QCheckBox::toggled, this, [this](bool ticked) {
      if (showing_) return;
      model_.OnSortByDistance(ticked);
      ShowModel();
    });
    history->addWidget(sorted);
  }
  history->addStretch(1);
  history->addWidget(
      Button(u"通過履歴を削除", "clearHistory", [this] { model_.OnClearHistory(); }));

  // The device confirms with the title bar's OK; a desktop dialog has a button for it.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &LandmarkEditorWidget::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(text_);
  layout->addLayout(options);
  layout->addLayout(middle);
  layout->addLayout(history);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  setMinimumSize(300, 420);

  // textEdited reports the user's typing but not setText(), so the line edits need no showing_
  // test. textChanged and toggled below also fire on changes made by the program and do need it.
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.controls.name = FromQString(text); });
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_) model_.controls.text = FromQString(text_->toPlainText());
  });
  connect(range_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.controls.range = FromQString(text); });
  connect(visible_, &QCheckBox::toggled, this, [this](bool ticked) {
    if (!showing_) model_.controls.visible = ticked;
  });
  // clicked, unlike toggled, is not emitted by setChecked(), so the redraw cannot call the model
  // back from here.
  connect(tokyo_, &QCheckBox::clicked, this, [this](bool ticked) {
    model_.OnTokyoClicked(ticked);
    ShowModel();
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int line) {
    if (showing_) return;
    const std::vector<int>& order = model_.controls.order;
    const int row = line >= 0 && line < static_cast<int>(order.size())
                        ? order[static_cast<size_t>(line)]
                        : line;
    model_.OnSelectionChanged(row);
    ShowModel();
    // The model stayed on its row (the user kept the edits): the click that chose the other
    // one selects it once this signal returns, so the list is set back after that.
    if (model_.controls.selectedRow != row) QTimer::singleShot(0, this, [this] { ShowModel(); });
  });
  // Comes last because it touches all the controls created above; it also gives them their first
  // contents.
  ShowModel();
}

// Makes a button whose click runs the action on the model and then redraws, so an action need not
// refresh anything itself. Without autoDefault, Return in a text field does not click it.
QPushButton* LandmarkEditorWidget::Button(const char16_t* text, const char* name,
                                          std::function<void()> action) {
  auto* button = new QPushButton(ToQString(text), this);
  button->setObjectName(name);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
    action();
    ShowModel();
  });
  return button;
}

void LandmarkEditorWidget::ShowModel() {
  showing_ = true;
  const LandmarkEditor::Controls& c = model_.controls;
  // Fields are set only when their text differs. Setting it regardless would move the cursor to
  // the end and drop the selection on each redraw, even while the user is typing.
  if (name_->text() != ToQString(c.name)) name_->setText(ToQString(c.name));
  if (text_->toPlainText() != ToQString(c.text)) text_->setPlainText(ToQString(c.text));
  visible_->setChecked(c.visible);
  if (range_->text() != ToQString(c.range)) range_->setText(ToQString(c.range));
  tokyo_->setChecked(c.tokyo);
  latitude_->setText(Translated(c.latitudeLabel));
  // The position in the interface's signs (35°40'0" for 35度40分0秒); either form reads back.
  const QString coordinate = Translated(c.coordinate);
  if (coordinate_ && coordinate_->text() != coordinate) coordinate_->setText(coordinate);
  longitude_->setText(Translated(c.longitudeLabel));
  register_->setText(Translated(c.registerText));
  delete_->setEnabled(c.deleteEnabled);
  // The lines in the model's order (by distance when sorted), each its slot's row.
  std::vector<int> order = c.order;
  // An order that does not cover the rows is replaced by the plain sequence 0, 1, 2 and so on.
  // Otherwise its entries index c.rows directly, so the model must keep them within range.
  if (order.size() != c.rows.size()) {
    order.clear();
    for (int i = 0; i < static_cast<int>(c.rows.size()); ++i) order.push_back(i);
  }
  // The list is rebuilt only if its length or one of its lines has changed, which spares the
  // existing items when just the selection moves.
  bool same = list_->count() == static_cast<int>(c.rows.size());
  for (int i = 0; same && i < list_->count(); ++i)
    same = list_->item(i)->text() ==
           Translated(c.rows[static_cast<size_t>(order[static_cast<size_t>(i)])]);
  if (!same) {
    list_->clear();
    for (int slot : order) list_->addItem(Translated(c.rows[static_cast<size_t>(slot)]));
  }
  const auto line = std::find(order.begin(), order.end(), c.selectedRow);
  list_->setCurrentRow(c.selectedRow < 0 || line == order.end()
                           ? c.selectedRow
                           : static_cast<int>(line - order.begin()));
  if (c.selectedRow < 0) list_->clearSelection();
  // Cleared before done() and setFocus(), which lie outside the filling of the widgets.
  showing_ = false;
  if (model_.closed()) {
    done(model_.result());
    return;
  }
  // A request for focus is good for one redraw. It is reset before the field takes the focus, or
  // later redraws would pull the cursor back. A coordinate request falls to the name field when
  // there is no coordinate field.
  if (c.focus != LandmarkEditor::Controls::Field::None) {
    QLineEdit* field = c.focus == LandmarkEditor::Controls::Field::Range ? range_ : name_;
    if (c.focus == LandmarkEditor::Controls::Field::Coordinate && coordinate_) field = coordinate_;
    model_.controls.focus = LandmarkEditor::Controls::Field::None;
    field->setFocus();
    field->selectAll();
  }
}

// Does not call the base accept(): the dialog ends only if the model has closed by the time
// ShowModel() looks, so the model can keep it open.
void LandmarkEditorWidget::accept() {
  model_.OnOk();
  ShowModel();
}

// Neither the base reject() nor ShowModel() is called, so the dialog stays open.
void LandmarkEditorWidget::reject() {
  // Esc: the editor cannot be cancelled.
  model_.OnCancel();
}

// Closing the window counts as OK. If the model is still open afterwards, the event is ignored and
// the window stays.
void LandmarkEditorWidget::closeEvent(QCloseEvent* event) {
  model_.OnOk();
  ShowModel();
  if (!model_.closed()) event->ignore();
}

// Tells the model when the text field gains the focus and redraws before the field handles the
// event, which then goes on as usual.
bool LandmarkEditorWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::FocusIn) {
    model_.OnTextFocus();
    ShowModel();
  }
  return QDialog::eventFilter(watched, event);
}
