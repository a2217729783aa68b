#pragma once

#include "platform/Types.h"
#include "widgets/ButtonTypes.h"
#include "widgets/TButtonGlyph.h"

#include <QtWidgets/QPushButton>

#include <cstdint>
#include <functional>
#include <memory>

class QShortcut;

// A push button that paints itself: a face in its own colour, an optional
// glyph beside the caption, and the standard kinds (OK, Cancel, ...) that
// preset caption, glyph, modal result and the default/cancel roles.
//
// Use OnClick for the button's action: a bkClose button closes its window
// and a bkHelp button asks for help instead of raising it (Qt's clicked()
// signal still fires in every case).
class TBitBtnWithColor : public QPushButton {
    Q_OBJECT

public:
    explicit TBitBtnWithColor(QWidget* parent = nullptr);
    ~TBitBtnWithColor() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Colour of the caption; clWindowText unless set.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    const QImage& Glyph() const { return glyph_.SourceBitmap(); }
    void SetGlyph(const QImage& glyph);

    // Reading turns a standard kind whose roles, modal result or glyph were
    // changed into bkCustom for good.
    TBitBtnWithColorKind Kind() const;
    void SetKind(TBitBtnWithColorKind kind);

    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return margin_; }
    void SetMargin(int margin); // values below -1 are ignored
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int n); // above 4 becomes 4; 0 is ignored
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle style);

    bool Default() const { return default_; }
    void SetDefault(bool value);
    // A cancel button answers Esc with a click while its window is active.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value);
    // Handed to a modal QDialog on click: done(result) when not 0.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }

    // Whether the button is the one that answers Enter (it has the focus, or
    // it is the default button and no other push button has the focus).
    bool ActiveDefault() const { return activeDefault_; }
    void SetButtonStyle(bool activeDefault);

    // The click of the button: help, close or the plain click (modal result,
    // then OnClick). Connected to clicked().
    void Click();

    TButtonGlyph& ButtonGlyph() { return glyph_; }

    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The help system asked by bkHelp buttons with the help context found
    // on the button or its parents (dynamic property "HelpContext"). The
    // program has no help system; empty means nothing is shown.
    static std::function<void(int helpContext)> ShowHelpContext;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PaintFace(QPainter& canvas);
    TGlyphState CurrentState() const;
    void UpdateActiveDefault();
    bool HelpClick();

    TButtonGlyph glyph_;
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;
    mutable TBitBtnWithColorKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    TButtonStyle style_ = bsAutoDetect;
    int margin_ = -1;
    int spacing_ = 4;
    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    bool activeDefault_ = false;
    bool glyphModified_ = false;
    std::int32_t tag_ = 0;
    QShortcut* cancelKey_ = nullptr;
};
