/*
 * Checks the picture button's built-in kind bitmaps, and how choosing a kind presets the caption,
 * the default and cancel roles, the modal result and the glyph. It also checks which later changes
 * turn the kind into bkCustom, along with the button's defaults and clamping. The painted tests
 * grab the button as an image and read exact pixels, so the caption font is drawn in pure blue
 * without antialiasing. The event tests send mouse and key events or call click(), then observe
 * OnClick, form closing, dialog results and the static ShowHelpContext hook.
 */
#include "platform/desktop/SystemColors.h"
#include "widgets/KindBitmaps.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TGlyphList.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

#include <array>

namespace {

// Converts a TColor to a plain QRgb so expected system colours compare directly with grabbed
// pixels.
QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

struct KindCase {
    TBitBtnWithColorKind kind;
    const char* caption;
    int modalResult;
    bool isDefault;
    bool isCancel;
};

// One row per standard kind, with the caption, modal result and roles that SetKind is expected to
// preset; bkCustom is absent because it presets nothing.
constexpr std::array<KindCase, 10> kKindCases = {{
    {bkOK, "OK", 1, true, false},
    {bkCancel, "Cancel", 2, false, true},
    {bkHelp, "&Help", 0, false, false},
    {bkYes, "&Yes", 6, true, false},
    {bkNo, "&No", 7, false, true},
    {bkClose, "&Close", 0, false, false},
    {bkAbort, "Abort", 3, false, false},
    {bkRetry, "&Retry", 4, false, false},
    {bkIgnore, "&Ignore", 5, false, false},
    {bkAll, "&All", 8, false, false},
}};

TEST(KindBitmap, EveryKindHasATwoCellPictureOnOlive)
{
    EXPECT_TRUE(KindBitmap(bkCustom).isNull());
    for (const KindCase& c : kKindCases) {
        const QImage& img = KindBitmap(c.kind);
        SCOPED_TRACE(KindBitmapName(c.kind).toStdString());
        ASSERT_FALSE(img.isNull());
        // Every kind is two cells of 18 pixels, 36 wide; bkAll is one pixel taller, at 19.
        EXPECT_EQ(img.size(), c.kind == bkAll ? QSize(36, 19) : QSize(36, 18));
        // The bottom-left pixel is olive, the colour later treated as transparent.
        EXPECT_EQ(img.pixel(0, img.height() - 1), qRgb(128, 128, 0));
        EXPECT_LE(img.colorCount(), 16);
        // KindBitmap returns the same address on each call, so the image is loaded once and kept.
        EXPECT_EQ(&img, &KindBitmap(c.kind)); // loaded once
    }
    EXPECT_FALSE(QImage(KindBitmapPath(QStringLiteral("TBITBTNWITHCOLOR"))).isNull());
}

TEST(BitBtnWithColor, StandardKindsPresetCaptionRolesResultAndGlyph)
{
    for (const KindCase& c : kKindCases) {
        TBitBtnWithColor b;
        SCOPED_TRACE(c.caption);
        b.SetKind(c.kind);
        EXPECT_EQ(b.Kind(), c.kind);
        EXPECT_EQ(b.Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(b.ModalResult(), c.modalResult);
        EXPECT_EQ(b.Default(), c.isDefault);
        EXPECT_EQ(b.Cancel(), c.isCancel);
        EXPECT_EQ(b.NumGlyphs(), 2);
        EXPECT_EQ(b.Glyph().size(), KindBitmap(c.kind).size());
    }
}

TEST(BitBtnWithColor, AllKindHasCellsOf18By19)
{
    TBitBtnWithColor b;
    b.SetKind(bkAll);
    // Building the up image puts the glyph into a list, whose cell size the test then reads.
    b.ButtonGlyph().MakeStateImage(gsUp, b.Color());
    ASSERT_NE(b.ButtonGlyph().GlyphList(), nullptr);
    // 36 by 19 split into two cells gives 18 by 19.
    EXPECT_EQ(b.ButtonGlyph().GlyphList()->Width(), 18);
    EXPECT_EQ(b.ButtonGlyph().GlyphList()->Height(), 19);
}

TEST(BitBtnWithColor, ChangedRolesResultGlyphOrColourTurnAKindCustom)
{
    using Change = void (*)(TBitBtnWithColor&);
    // Each entry moves one preset away from bkOK; the loop then sets every preset back and checks
    // that the kind stays bkCustom.
    const std::array<std::pair<const char*, Change>, 5> changes = {{
        {"Color", [](TBitBtnWithColor& b) { b.SetColor(clRed); }},
        {"Default", [](TBitBtnWithColor& b) { b.SetDefault(false); }},
        {"Cancel", [](TBitBtnWithColor& b) { b.SetCancel(true); }},
        {"ModalResult", [](TBitBtnWithColor& b) { b.SetModalResult(2); }},
        {"Glyph", [](TBitBtnWithColor& b) { b.SetGlyph(QImage(16, 16, QImage::Format_RGB32)); }},
    }};
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TBitBtnWithColor b;
        b.SetKind(bkOK);
        change(b);
        EXPECT_EQ(b.Kind(), bkCustom);
        b.SetColor(clBtnFace);
        b.SetDefault(true);
        b.SetCancel(false);
        b.SetModalResult(1);
        EXPECT_EQ(b.Kind(), bkCustom); // for good
    }

    TBitBtnWithColor b;
    b.SetKind(bkOK);
    b.SetCaption(QStringLiteral("Fine"));
    b.setEnabled(false);
    // Changing the caption or the enabled state keeps the kind.
    EXPECT_EQ(b.Kind(), bkOK);
}

TEST(BitBtnWithColor, BackToCustomKeepsEverything)
{
    TBitBtnWithColor b;
    b.SetKind(bkYes);
    // Switching to bkCustom changes nothing else, so the bkYes presets remain.
    b.SetKind(bkCustom);
    EXPECT_EQ(b.Kind(), bkCustom);
    EXPECT_EQ(b.Caption(), QStringLiteral("&Yes"));
    EXPECT_EQ(b.ModalResult(), 6);
    EXPECT_TRUE(b.Default());
    EXPECT_EQ(b.NumGlyphs(), 2);
    EXPECT_FALSE(b.Glyph().isNull());
}

TEST(BitBtnWithColor, NumGlyphsIsClampedAndSmallMarginsIgnored)
{
    TBitBtnWithColor b;
    EXPECT_EQ(b.Color(), clBtnFace);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.Margin(), -1);
    EXPECT_EQ(b.Layout(), blGlyphLeft);
    EXPECT_EQ(b.Style(), bsAutoDetect);
    b.SetNumGlyphs(7);
    // 7 gives 4, and 0 leaves the 4 in place.
    EXPECT_EQ(b.NumGlyphs(), 4);
    b.SetNumGlyphs(0);
    EXPECT_EQ(b.NumGlyphs(), 4);
    b.SetMargin(-5);
    // -5 becomes -1, the default margin, while 3 is kept.
    EXPECT_EQ(b.Margin(), -1);
    b.SetMargin(3);
    EXPECT_EQ(b.Margin(), 3);
    b.SetTag(1);
    EXPECT_EQ(b.Tag(), 1);
}

// A button on a window, with a caption in a blue font without smoothing.
struct Painted {
    QWidget form;
    // The window owns the button through Qt parenting, so the raw pointer needs no delete.
    TBitBtnWithColor* button = new TBitBtnWithColor(&form);

    Painted()
    {
        form.resize(100, 40);
        button->setGeometry(0, 0, 75, 25);
        button->setFocusPolicy(Qt::NoFocus);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        // Without smoothing every caption pixel is exactly the font colour, which is what
        // CaptionBox searches for.
        f.setStyleStrategy(QFont::NoAntialias);
        button->setFont(f);
        button->SetFontColor(clBlue);
        button->SetCaption(QStringLiteral("START"));
        button->SetColor(clGreen);
    }
    QImage Grab() { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QRect CaptionBox(const QImage& img)
{
    // Bounding box of all pure blue pixels, i.e. of the caption; it stays empty if there are none.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(0, 0, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(BitBtnWithColor, PressedFaceLosesTheRaisedEdgeAndMovesTheCaption)
{
    Painted p;
    const QImage up = p.Grab();
    // Up face: a light outer edge and a highlight inner edge top-left, black and shadow
    // bottom-right, and the green button colour inside.
    EXPECT_EQ(up.pixel(0, 0), Rgb(cl3DLight));
    EXPECT_EQ(up.pixel(1, 1), Rgb(clBtnHighlight));
    EXPECT_EQ(up.pixel(74, 24), qRgb(0, 0, 0));
    EXPECT_EQ(up.pixel(73, 23), Rgb(clBtnShadow));
    EXPECT_EQ(up.pixel(3, 3), qRgb(0, 128, 0));

    p.button->setDown(true);
    const QImage down = p.Grab();
    // Down face: a shadow frame all round, with the green face reaching (1, 1).
    EXPECT_EQ(down.pixel(0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(down.pixel(74, 24), Rgb(clBtnShadow));
    EXPECT_EQ(down.pixel(1, 1), qRgb(0, 128, 0));

    const QRect before = CaptionBox(up);
    ASSERT_FALSE(before.isEmpty());
    // The caption moves one pixel right and down.
    EXPECT_EQ(CaptionBox(down), before.translated(1, 1));

    p.button->setDown(false);
    p.button->SetColor(clRed);
    EXPECT_EQ(p.Grab().pixel(3, 3), qRgb(255, 0, 0));
}

TEST(BitBtnWithColor, ActiveDefaultShowsAFrameAndAFocusRectangle)
{
    Painted p;
    p.button->SetDefault(true);
    ASSERT_TRUE(p.button->ActiveDefault());
    const QImage img = p.Grab();
    // A default button with the window active gets a black outer frame.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(74, 12), qRgb(0, 0, 0));
    // The dotted rectangle 4 pixels inside inverts every other pixel.
    EXPECT_EQ(img.pixel(4, 4), qRgb(255, 127, 255));
    // Inverted green is 255 - 0, 255 - 128, 255 - 0 = (255, 127, 255); the pixel between the dots
    // keeps the face green.
    EXPECT_EQ(img.pixel(5, 4), qRgb(0, 128, 0));
    EXPECT_EQ(img.pixel(6, 4), qRgb(255, 127, 255));
}

TEST(BitBtnWithColor, GlyphTransparentPixelsShowTheButtonColour)
{
    Painted p;
    p.button->SetKind(bkOK);
    p.button->SetCaption(QString());
    const QImage img = p.Grab();
    // No caption: the 18 × 18 glyph is centred, its olive corner in green.
    const QRgb corner = img.pixel(3 + (69 - 18 + 1) / 2, 3 + (19 - 18 + 1) / 2 + 17);
    // The expression centres the glyph in a 69 by 19 area at (3, 3): x = 3 + 52 / 2 = 29 and y = 3
    // + 2 / 2 + 17 = 21. That is the glyph's bottom-left pixel, which is olive in the kind bitmap.
    EXPECT_EQ(corner, qRgb(0, 128, 0));
}

void SendMouse(QWidget* w, QEvent::Type type)
{
    const QPointF pos(10, 10);
    // A release reports no buttons held, while press and double-click report the left button.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(BitBtnWithColor, DoubleClickGivesTwoClicks)
{
    Painted p;
    p.form.show();
    int clicks = 0;
    p.button->OnClick = [&](void* sender) {
        EXPECT_EQ(sender, p.button);
        ++clicks;
    };
    SendMouse(p.button, QEvent::MouseButtonPress);
    SendMouse(p.button, QEvent::MouseButtonRelease);
    SendMouse(p.button, QEvent::MouseButtonDblClick);
    SendMouse(p.button, QEvent::MouseButtonRelease);
    // The double-click event acts as a second press, so the two press/release pairs give two
    // clicks.
    EXPECT_EQ(clicks, 2);
}

TEST(BitBtnWithColor, CloseKindClosesItsFormInsteadOfClicking)
{
    QWidget form;
    auto* b = new TBitBtnWithColor(&form);
    b->SetKind(bkClose);
    bool clicked = false;
    b->OnClick = [&](void*) { clicked = true; };
    form.show();
    b->click();
    // bkClose hides the form, and OnClick is not called.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(clicked);
}

TEST(BitBtnWithColor, ModalResultEndsAModalDialog)
{
    QDialog dialog;
    auto* ok = new TBitBtnWithColor(&dialog);
    ok->SetKind(bkOK);
    bool clicked = false;
    ok->OnClick = [&](void*) { clicked = true; };
    dialog.setModal(true);
    dialog.show();
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    // Inside a modal dialog, bkOK's modal result of 1 becomes the dialog result and closes it, and
    // OnClick still runs.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(clicked);

    // Not shown modally: the result is not handed over.
    QDialog modeless;
    auto* no = new TBitBtnWithColor(&modeless);
    no->SetKind(bkNo);
    modeless.show();
    no->click();
    EXPECT_TRUE(modeless.isVisible());
}

TEST(BitBtnWithColor, FocusedButtonAnswersEnterAndKeepsItsKind)
{
    QDialog dialog;
    auto* cancel = new TBitBtnWithColor(&dialog);
    cancel->SetKind(bkCancel);
    int clicks = 0;
    cancel->OnClick = [&](void*) { ++clicks; };
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    cancel->setFocus();
    ASSERT_TRUE(cancel->hasFocus());
    // Focus makes the Cancel button the active default while its kind stays bkCancel.
    EXPECT_TRUE(cancel->ActiveDefault());
    EXPECT_EQ(cancel->Kind(), bkCancel);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(cancel, &enter);
    // Return on the focused button clicks it once.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cancel->Kind(), bkCancel);
}

TEST(BitBtnWithColor, HelpKindAsksForTheNearestHelpContext)
{
    QWidget form;
    auto* b = new TBitBtnWithColor(&form);
    b->SetKind(bkHelp);
    int asked = 0;
    int clicks = 0;
    // The hook is static and shared by all buttons; this lambda captures locals, so it is reset to
    // nullptr before they go out of scope.
    TBitBtnWithColor::ShowHelpContext = [&](int context) { asked = context; };
    b->OnClick = [&](void*) { ++clicks; };

    b->click(); // no context anywhere: a plain click
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(clicks, 1);

    form.setProperty("HelpContext", 42);
    b->click();
    // With HelpContext on the form, the button hands 42 to the hook instead of calling OnClick.
    EXPECT_EQ(asked, 42);
    EXPECT_EQ(clicks, 1);
    TBitBtnWithColor::ShowHelpContext = nullptr;
}

} // namespace
