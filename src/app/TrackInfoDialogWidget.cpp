/*
 * Shows a track's figures in a table above its profile plot and turns what the user does there
 * into calls on the model. The constructor builds the TrackProfile that the plot draws; the dialog
 * writes its axis, while the plot widget writes its mark and selection. A drag or click on the
 * plot comes back through callbacks, goes to the model, and ShowFigures then reads the table
 * afresh from the model. The model is held by reference, so it must outlive the dialog.
 */
#include "app/TrackInfoDialogWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/TrackProfileWidget.h"
#include "app/WidgetText.h"
#include "data/LandmarkExchange.h"
#include "dialogs/TrackInfoDialog.h"
#include "render/TrackProfile.h"

namespace {

// These indexes must match the order of the header labels and the column count given to the table
// in the constructor.
enum Column { kWholeColumn = 0, kSelectionColumn = 1, kSegmentColumn = 2 };

}  // namespace

TrackInfoDialogWidget::TrackInfoDialogWidget(TrackInfoDialog& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      profile_(std::make_unique<TrackProfile>(model.points(), model.segmentStarts())) {
  setWindowTitle(ToQString(TrackInfoDialog::kCaption));

  // Only the number of lines and their names are used here. ShowFigures fills in the values by row
  // number, so FigureLines has to give the same lines in the same order for whatever figures it
  // gets.
  const auto lines = TrackInfoDialog::FigureLines(model.whole());
  figures_ = new QTableWidget(static_cast<int>(lines.size()), 3, this);
  figures_->setObjectName("figures");
  figures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  figures_->setSelectionMode(QAbstractItemView::NoSelection);
  figures_->setFocusPolicy(Qt::NoFocus);
  figures_->setHorizontalHeaderLabels({ToQString(TrackInfoDialog::kWholeTitle),
                                       ToQString(TrackInfoDialog::kSelectionTitle), QString()});
  QStringList rowNames;
  for (const auto& line : lines) rowNames << Translated(line.first);
  figures_->setVerticalHeaderLabels(rowNames);
  figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  figures_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Rows of one line each, and the table tall enough for all of them: it never scrolls.
  const int rowHeight = figures_->fontMetrics().height() + 6;
  figures_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  figures_->verticalHeader()->setDefaultSectionSize(rowHeight);
  // Header, rows, the frame at top and bottom, and 2 pixels to spare: a 24 pixel header, 10 rows
  // of 20 and a frame of 1 make 24 + 200 + 2 + 2 = 228.
  figures_->setFixedHeight(figures_->horizontalHeader()->sizeHint().height() +
                           rowHeight * figures_->rowCount() + 2 * figures_->frameWidth() + 2);
  figures_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // Several segments: one of them beside the whole track, chosen here.
  segment_ = new QComboBox(this);
  segment_->setObjectName("segment");
  for (size_t i = 0; i < model.segments().size(); ++i) {
    segment_->addItem(Translated(model.SegmentTitle(i)));
  }
  // With a single segment the box and its column are hidden together; ShowFigures still fills the
  // column, which does no harm.
  const bool severalSegments = model.segments().size() > 1;
  segment_->setVisible(severalSegments);
  figures_->setColumnHidden(kSegmentColumn, !severalSegments);
  // Connected after the items are in: the first addItem moves the index from -1 to 0, and
  // ShowFigures would then run before handRange_ exists.
  connect(segment_, &QComboBox::currentIndexChanged, this, [this] { ShowFigures(); });

  profileView_ = new TrackProfileWidget(*profile_, this);
  profileView_->setObjectName("profile");
  auto* byDistance = new QRadioButton(ToQString(TrackInfoDialog::kDistanceAxisText), this);
  auto* byTime = new QRadioButton(ToQString(TrackInfoDialog::kTimeAxisText), this);
  byDistance->setObjectName("byDistance");
  byTime->setObjectName("byTime");
  byDistance->setChecked(true);
  // One connection serves both buttons: radio buttons with the same parent exclude each other, so
  // choosing the distance switches byTime off and arrives here as false.
  connect(byTime, &QRadioButton::toggled, this, [this](bool on) {
    profile_->axis = on ? TrackProfile::Axis::Time : TrackProfile::Axis::Distance;
    profileView_->update();
  });
  pointer_ = new QLabel(this);
  pointer_->setObjectName("pointer");
  // A sample line sets the minimum width, so the layout does not shift as the text changes with
  // the pointer.
  pointer_->setMinimumWidth(pointer_->fontMetrics().horizontalAdvance(
      QStringLiteral("00/00 00:00:00  標高 0000.0 m  速度 000.0 km/h  0000.00 km")));
  // No index means the pointer left the plot or is over no point: the label is emptied and the
  // model is told as well.
  profileView_->onPointer = [this](std::optional<size_t> index) {
    pointer_->setText(index ? Translated(model_.PointText(*index)) : QString());
    model_.Pointer(index);
  };
  // Called repeatedly while the drag goes on, so the figures follow it. The points come in the
  // order dragged, so a may be greater than b.
  profileView_->onSelect = [this](size_t a, size_t b) {
    model_.Select(a, b);
    ShowFigures();
  };
  profileView_->onClearSelection = [this] {
    model_.ClearSelection();
    ShowFigures();
  };

  movingSpeed_ = new QLineEdit(ToQString(model.MovingSpeedText()), this);
  movingSpeed_->setObjectName("movingSpeed");
  movingSpeed_->setMaximumWidth(movingSpeed_->fontMetrics().horizontalAdvance("0000.00") + 16);
  // Sent on Enter and when the field loses the focus, not at each key, so a half-typed number is
  // not judged.
  connect(movingSpeed_, &QLineEdit::editingFinished, this, [this] { TakeMovingSpeed(); });

  handRange_ = new QPushButton(ToQString(TrackInfoDialog::kHandRangeText), this);
  handRange_->setObjectName("handRange");
  // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in the
  // speed field could press this one.
  handRange_->setAutoDefault(false);
  connect(handRange_, &QPushButton::clicked, this, [this] {
    model_.HandRange();
    // The dialog closes only if the model reports the range as handed over; otherwise it stays
    // open.
    if (model_.rangeHanded) accept();
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(handRange_, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* axisRow = new QHBoxLayout;
  axisRow->addWidget(byDistance);
  axisRow->addWidget(byTime);
  axisRow->addSpacing(12);
  axisRow->addWidget(pointer_, 1);
  auto* speedRow = new QHBoxLayout;
  speedRow->addWidget(new QLabel(ToQString(TrackInfoDialog::kMovingSpeedLabel), this));
  speedRow->addWidget(movingSpeed_);
  speedRow->addStretch(1);
  speedRow->addWidget(segment_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(speedRow);
  layout->addWidget(figures_);
  layout->addWidget(profileView_, 1);
  layout->addLayout(axisRow);
  layout->addWidget(buttons);
  // Has to come after all the widgets are made, since it uses the table, the segment box and the
  // range button.
  ShowFigures();
  resize(720, 600);
}

void TrackInfoDialogWidget::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Beside the main window where the screen has room, so the point marked on the map shows.
  QWidget* owner = parentWidget();
  // Placed on the first showing only, so a later one does not undo where the user moved the
  // window.
  if (owner == nullptr || placed_) return;
  placed_ = true;
  const QRect screen = owner->screen()->availableGeometry();
  const QRect frame = owner->window()->frameGeometry();
  // With the owner's right edge at 1199, a width of 720 and a screen ending at 1919, 1199 + 720
  // just fits and the dialog starts at 1200. Where it does not fit, the default position stays.
  if (frame.right() + width() <= screen.right()) {
    move(frame.right() + 1, frame.top());
  }
}

// Defined here, where TrackProfile is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TrackInfoDialogWidget::~TrackInfoDialogWidget() = default;

void TrackInfoDialogWidget::ShowFigures() {
  // Null figures put "-" in every row; the default TrackFigures then serves only to give the
  // number of rows. The table owns its items and deletes the old one when setItem replaces it, so
  // refilling leaks nothing.
  auto fill = [this](int column, const TrackFigures* figures) {
    const auto lines = TrackInfoDialog::FigureLines(figures ? *figures : TrackFigures{});
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
      auto* item =
          new QTableWidgetItem(figures ? ToQString(lines[static_cast<size_t>(row)].second) : "-");
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      figures_->setItem(row, column, item);
    }
  };
  fill(kWholeColumn, &model_.whole());
  fill(kSelectionColumn, model_.selectionFigures() ? &*model_.selectionFigures() : nullptr);
  const int segment = segment_->currentIndex();
  // An empty box has index -1, so the sign is tested before the cast to size_t.
  const bool shown = segment >= 0 && static_cast<size_t>(segment) < model_.segments().size();
  fill(kSegmentColumn, shown ? &model_.segments()[static_cast<size_t>(segment)] : nullptr);
  figures_->setHorizontalHeaderItem(
      kSegmentColumn,
      new QTableWidgetItem(shown ? Translated(model_.SegmentTitle(static_cast<size_t>(segment)))
                                 : QString()));
  // Renewed here because each change of the selection ends in this method.
  handRange_->setEnabled(model_.CanHandRange());
}

// A refused text gives way to the model's current value and the figures stay as they are. An
// accepted one is also rewritten, in the model's own format, before the figures are read again.
void TrackInfoDialogWidget::TakeMovingSpeed() {
  if (const auto error = model_.TakeMovingSpeed(FromQString(movingSpeed_->text()))) {
    QMessageBox::warning(this, ToQString(kMessageCaption), Translated(*error));
    movingSpeed_->setText(ToQString(model_.MovingSpeedText()));
    return;
  }
  movingSpeed_->setText(ToQString(model_.MovingSpeedText()));
  ShowFigures();
}
