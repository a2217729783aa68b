/*
 * An event filter on a dialog, and on the children it has at construction, that answers Esc and,
 * on the OK button, Return or Enter.
 */
#include "dialogs/TDialogKeys.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QPushButton>

TDialogKeys::TDialogKeys(QWidget* dialog, QPushButton* ok, std::function<void()> escape)
    : QObject(dialog)
    , ok_(ok)
    , escape_(std::move(escape))
{
    dialog->installEventFilter(this);
    for (QWidget* child : dialog->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TDialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Consuming the key keeps the focused control from seeing Esc; children added after
            // construction are not watched.
            escape_();
            return true;
        }
        if (watched == ok_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            ok_->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
