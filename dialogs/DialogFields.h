/*
 * Inline helpers that create a dialog's line edit, spin edit or check box as a child of `parent`
 * at a fixed rectangle with its tooltip, and return it; the Qt parent owns the widget and deletes
 * it.
 */
#pragma once

// The fields of the dialogs, each made in its place with its hint.

#include "dialogs/TCheckBox.h"
#include "dialogs/TSpinEdit.h"

#include <QtCore/QRect>
#include <QtWidgets/QLineEdit>

#include <cstdint>

inline QLineEdit* MakeEdit(QWidget* parent, const QRect& place, const QString& text, const QString& hint)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setGeometry(place);
    edit->setToolTip(hint);
    return edit;
}

inline TSpinEdit* MakeSpinEdit(QWidget* parent, const QRect& place, std::int32_t lo, std::int32_t hi,
                               std::int32_t value, const QString& hint)
{
    auto* spin = new TSpinEdit(parent);
    spin->setGeometry(place);
    spin->SetMinValue(lo);
    spin->SetMaxValue(hi);
    spin->SetValue(value);
    spin->setToolTip(hint);
    return spin;
}

inline TCheckBox* MakeCheckBox(QWidget* parent, const QString& caption, const QRect& place, const QString& hint)
{
    auto* box = new TCheckBox(caption, parent);
    box->setGeometry(place);
    box->setToolTip(hint);
    return box;
}
