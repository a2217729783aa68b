#pragma once

#include "dialogs/DialogFont.h"
#include "dialogs/TCentreOverParent.h"

#include <QtCore/QSize>
#include <QtWidgets/QDialog>

// What every dialog's window is: its title, centred over the window that
// opened it, the dialogs' font, and a fixed size.
inline void SetUpDialogFrame(QDialog& dialog, const QString& title, QSize size)
{
    dialog.setWindowTitle(title);
    new TCentreOverParent(&dialog);
    dialog.setFont(DialogFont());
    dialog.setFixedSize(size);
}
