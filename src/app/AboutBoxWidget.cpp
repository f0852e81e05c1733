#include "app/AboutBoxWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CommandBarImages.h"
#include "app/InterfaceLanguage.h"
#include "dialogs/AboutBox.h"

namespace {

QString Q(const char16_t* text) { return Translated(text); }

QLabel* Centred(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

AboutBoxWidget::AboutBoxWidget(AboutBox& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      ports_(new QComboBox(this)),
      initialise_(new QPushButton(Q(AboutBox::kInitialiseText), this)) {
  setWindowTitle(Q(AboutBox::kCaption));
  ports_->setObjectName("port");             // control 1038
  initialise_->setObjectName("initialise");  // control 1039
  initialise_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(ApplicationIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  layout->addWidget(Centred(Q(AboutBox::kVersionLine), this));
  layout->addWidget(Centred(Q(AboutBox::kNotice1), this));
  layout->addWidget(Centred(Q(AboutBox::kNotice2), this));
  for (const std::u16string& item : model_.PortItems()) {
    ports_->addItem(Translated(item));  // "選択" and the ports' names
  }
  layout->addWidget(ports_);
  layout->addWidget(initialise_);
  // The device confirms with the title bar's OK; here the box has OK and Cancel of its own.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText(Q(u"キャンセル"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(initialise_, &QPushButton::clicked, this, [this] { model_.OnInitialiseReceiver(); });

  model_.OnInitDialog();
  ports_->setCurrentIndex(model_.portIndex);
  if (parent) {
    adjustSize();
    // Centred on the owner.
    move(parent->window()->geometry().center() - rect().center());
  }
}

void AboutBoxWidget::accept() {
  model_.portIndex = ports_->currentIndex();
  model_.OnOk();
  QDialog::accept();
}
