#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>

// Makes the window of its owner translucent or opaque when asked. It never
// watches the window itself. The window's opacity stands for the layered
// alpha; "not layered" is opacity 1, and on X11 also no opacity property on
// the window at all.
class TTransparentWnd {
public:
    explicit TTransparentWnd(QWidget* owner);

    int Percent() const { return percent_; }
    void SetPercent(int percent); // 0 opaque .. 100 invisible; clamped
    bool AutoOpaque() const { return autoOpaque_; }
    void SetAutoOpaque(bool value) { autoOpaque_ = value; }

    void MakeOpaque();
    void MakeTransparent();

    // The alpha that a translucency in percent gives: (100 - p) * 255 / 100,
    // truncated (50 gives 127).
    static int AlphaFor(int percent);

    // Whether the window is layered now, and the alpha applied last
    // (255 when not layered).
    bool Layered() const { return layered_; }
    int Alpha() const { return alpha_; }

private:
    QWidget* Window() const;
    void RemoveLayered(QWidget* window);
    void ApplyTranslucency(QWidget* window, int percent);

    QPointer<QWidget> owner_;
    std::uint8_t percent_ = 0;
    bool autoOpaque_ = false;
    bool layered_ = false;
    int alpha_ = 255;
};
