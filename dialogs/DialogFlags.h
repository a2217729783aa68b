#pragma once

#include <QtCore/Qt>

// The window of the dialogs: fixed size, a title bar with a close box only
// (no minimise or maximise buttons, nor functions in the Motif hints).
inline Qt::WindowFlags DialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}
