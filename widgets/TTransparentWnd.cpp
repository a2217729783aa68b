/*
 * Maps a translucency percentage onto the opacity of the owner's top-level window and records
 * whether it is layered and the alpha applied last; on X11, going opaque also removes the window's
 * opacity property.
 */
#include "widgets/TTransparentWnd.h"

#include "platform/desktop/WindowOpacity.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

TTransparentWnd::TTransparentWnd(QWidget* owner)
    : owner_(owner)
{
}

void TTransparentWnd::SetPercent(int percent)
{
    // Only stores the clamped value; the window changes only on the next MakeTransparent.
    percent_ = static_cast<std::uint8_t>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

int TTransparentWnd::AlphaFor(int percent)
{
    const unsigned p = static_cast<unsigned>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
    // For example, 30 gives 70 * 255 / 100 = 178 after truncation.
    return static_cast<int>((100u - p) * 255u / 100u);
}

QWidget* TTransparentWnd::Window() const
{
    return owner_ ? owner_->window() : nullptr;
}

void TTransparentWnd::MakeOpaque()
{
    RemoveLayered(Window());
}

void TTransparentWnd::MakeTransparent()
{
    ApplyTranslucency(Window(), percent_);
}

void TTransparentWnd::RemoveLayered(QWidget* window)
{
    // Does nothing unless a translucency was applied earlier.
    if (!window || !layered_)
        return;
    window->setWindowOpacity(1.0);
    // Opaque is without the opacity property, not with it at full.
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && window->windowHandle())
        RemoveWindowOpacity(x11->display(), window->winId());
#endif
    layered_ = false;
    alpha_ = 255;
}

void TTransparentWnd::ApplyTranslucency(QWidget* window, int percent)
{
    if (!window)
        return;
    // With AutoOpaque, 0% removes the layering instead of applying alpha 255.
    if (autoOpaque_ && percent == 0) {
        RemoveLayered(window);
        return;
    }
    alpha_ = AlphaFor(percent);
    layered_ = true;
    window->setWindowOpacity(alpha_ / 255.0);
}
