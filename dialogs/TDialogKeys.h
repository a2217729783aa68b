#pragma once

// The keys the program's dialogs answer alike: Esc ends the dialog without
// OK wherever the focus is (seen before the focused control gets it), and the
// OK button, focused, answers Enter as well as Space.

#include <QtCore/QObject>

#include <functional>

class QPushButton;
class QWidget;

class TDialogKeys : public QObject {
    Q_OBJECT
public:
    // Watches `dialog` and every child it has now; `escape` runs on Esc. The
    // dialog owns it.
    TDialogKeys(QWidget* dialog, QPushButton* ok, std::function<void()> escape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* ok_;
    std::function<void()> escape_;
};
