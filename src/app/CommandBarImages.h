#pragma once

#include <QIcon>

// The command bar's button images (bitmap 128): 32 x 30 pixels each, drawn by the program.
// A command without its own picture gets an empty icon.
QIcon CommandBarImage(int id);
// The application's icon (icon 128), also installed as the desktop entry's icon.
QIcon ApplicationIcon();
QImage ApplicationIconImage(int size);
