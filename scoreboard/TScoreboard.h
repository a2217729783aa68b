#pragma once

// The scoreboard: a second, resizable window made to be read from across a
// hall on a TV or a second monitor. It paints what its model holds (the
// line's title, the count, the rate, and the shift's pace) with numbers as
// large as the window allows, on black: the count in the count panel's green,
// grey while the port is lost and black on amber while the line stands
// still, the rate in the colour of the gauge's zone, the difference green
// when on or ahead of the target's pace and red when behind. It repaints only
// the parts that changed, and nothing while nothing changes. F11 switches
// full screen on and off, Esc leaves it; closing only hides the window.

#include "scoreboard/TScoreboardLayout.h"
#include "scoreboard/TScoreboardModel.h"

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QScreen;

class TScoreboard : public QWidget {
    Q_OBJECT
public:
    // The board shows `model`, which must outlive it.
    explicit TScoreboard(TScoreboardModel& model, QWidget* parent = nullptr);
    ~TScoreboard() override;

    // The colours of the gauge's low, OK and high zones, for the rate.
    void SetZoneColors(const QColor& low, const QColor& ok, const QColor& high);

    // Shows the board on `screen` with its normal (not full-screen) geometry
    // `normal`, full screen or not; without `activate` the window that has
    // the keyboard keeps it.
    void ShowOn(QScreen* screen, const QRect& normal, bool fullScreen, bool activate);
    void SetFullScreen(bool on);
    bool FullScreen() const;
    // Its geometry when not full screen.
    QRect NormalGeometry() const;

    // Told when the window is closed (it is hidden, not destroyed).
    std::function<void()> OnClosed;

    const TScoreboardLayout& Layout() const { return layout_; }
    // The pixel size of the font that the value `text` takes in `box`:
    // digits as high as the box allows, the text no wider than it.
    static qreal NumberFontSize(const QString& text, const QSizeF& box);
    static QFont NumberFont(qreal pixelSize);

    static QColor CountColor() { return QColor(0, 255, 0); }
    static QColor LostColor() { return QColor(128, 128, 128); }
    static QColor StoppageColor() { return QColor(255, 176, 0); }
    static QColor AheadColor() { return QColor(0, 230, 0); }
    static QColor BehindColor() { return QColor(255, 56, 56); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ModelChanged(unsigned parts);
    void Relayout();
    // Full screen on the window's screen, also without a window manager.
    void CoverScreen();
    QColor RateColor() const;
    void DrawCell(class QPainter& p, const TBoardCell& cell, const QString& caption, const QString& value,
                  const QColor& color) const;

    TScoreboardModel& model_;
    TScoreboardLayout layout_;
    std::array<QColor, 3> zoneColors_; // low, OK, high
    QRect normal_;                     // the geometry before full screen
};
