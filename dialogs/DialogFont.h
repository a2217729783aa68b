#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QLabel>

// The font of the dialogs: the classic 8-point dialog face, 11 pixels high at
// 96 dpi, or the nearest metric-compatible face the desktop has.
inline QFont DialogFont(int pixelSize = 11)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setPixelSize(pixelSize);
    // The classic face is narrower than its stand-ins; labels must end before
    // the fields they name.
    font.setStretch(92);
    return font;
}

// A label whose size follows its text, with its top left corner at x, y.
template <class Label = QLabel> Label* PlaceLabel(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new Label(parent);
    label->setText(text);
    label->move(x, y);
    label->adjustSize();
    return label;
}
