#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>

#include "AppTestSupport.h"

// What the dialog widget tests share: one application for the whole run, answering the
// message boxes a dialog opens, and pictures of the dialogs for a person to look at.

// The run's one application (AppTestSupport), never destroyed.
inline void EnsureApplication() { TestApplication(); }

// Runs step, answering with OK every message box it opens; returns their texts.
inline QStringList AnsweringMessageBoxes(const std::function<void()>& step) {
  QStringList texts;
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [&texts] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts << box->text();
      box->accept();
    }
  });
  answerer.start();
  step();
  return texts;
}

// With PK_GRAB_DIR set, the widget as it shows goes to a PNG of that name there.
inline void GrabForReview(QWidget& widget, const char* name) {
  const char* folder = std::getenv("PK_GRAB_DIR");
  if (!folder || !*folder) return;
  widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}
