#pragma once

#include "gauge/TAnalogMeterModel.h"
#include "gauge/TGaugeCanvas.h"
#include "gauge/TLayerSnapshot.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <string>

// The analog gauge control: an elliptic dial with zone ring, ticks, labels,
// caption, needle, knob and readout, drawn off-screen in a static and a
// dynamic layer and presented in one copy; with ShowBackground on, a picture
// shows through a black-and-white mask around the marks.
// A default-constructed gauge is 121 x 117 pixels.
class TAnalogMeter : public QWidget, public TAnalogMeterModel {
    Q_OBJECT
public:
    using TMouseEvent =
        std::function<void(void* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TAnalogMeter(QWidget* parent = nullptr);
    ~TAnalogMeter() override;

    // The drawing font. Changing it in place takes effect at the next redraw
    // and neither measures CharHeight nor redraws; SetFont assigns a whole
    // font: it measures CharHeight and redraws when text is shown.
    QFont& Font() { return FFace.Font; }
    const QFont& Font() const { return FFace.Font; }
    void SetFont(const QFont& f);
    // Colour of the drawing font; like a font attribute, takes effect at the
    // next redraw.
    TColor FontColor() const { return FFace.FontColor; }
    void SetFontColor(TColor c) { FFace.FontColor = c; }

    // The picture behind the gauge while ShowBackground is on.
    const QImage& BackGround() const { return FBackGround; }
    void SetBackGround(const QImage& picture);

    // Free for the owner's use; the gauge never reads it.
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t v) { FTag = v; }

    // Mouse callbacks, X and Y in the gauge's client coordinates. For a move,
    // Button carries the buttons held.
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // The drawing surfaces (device pixels), for inspection.
    const QImage& FaceBitmap() const { return FFace.Image(); }
    const QImage& MaskBitmap() const { return FMask.Image(); }
    // The image the window shows: the face, or the composition with the
    // background picture (made by each presentation).
    const QImage& PresentedImage() const;
    // The six mask operations that combine the picture with the face.
    void Compose();

    // The steps of the dynamic layer that do not depend on the value (scale
    // arc, ticks, labels, caption) are replayed from a snapshot while their
    // inputs stay the same, when that gives exactly the pixels drawing them
    // would. Off: every step is drawn every time (for comparison in tests).
    void SetSnapshotsEnabled(bool on) { FSnapshotsEnabled = on; }

protected:
    void DrawStaticLayer() override;
    void DrawDynamicLayer() override;
    void Paint() override;
    void ResizeSurfaces() override;
    void CorrectSize(int w, int h) override;

    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool Masked() const { return ShowBackground() && !FMask.IsEmpty(); }
    // Makes the mask surfaces while the picture is shown, drops them while
    // not; the static layer does so before it draws.
    void SizeMaskSurfaces();
    TColor ShadowColor() const;
    TColor KnobColor() const;
    QString ValueText(float v) const;
    // Runs the steps of one layer on the face and, with the background
    // shown, on the mask.
    template <class Steps> void DrawLayer(Steps steps);
    void DrawFace();
    void DrawZones();
    void DrawScaleArc();
    void DrawTicks();
    void DrawTickLabels();
    void DrawCaption();
    void EraseValueText();
    void DrawNeedle();
    void DrawValueText();
    void DrawFrame();

    // Everything the value-free steps read.
    struct TValueFreeInputs {
        int W = 0;
        int H = 0;
        qreal Dpr = 0;
        TGaugeLayout Layout;
        TGaugeScale Scale;
        bool LogScale = false;
        TColor Color = 0;
        TColor TickColor = 0;
        TColor FontColor = 0;
        bool ShowZones = false;
        bool ShowTicks = false;
        bool ShowTicksScale = false;
        bool TickValAbbr = false;
        int TickCount = 0;
        int TickPrecision = 0;
        int TickDigits = 0;
        char Separator = '.';
        std::string Caption;
        TCaptionPos CaptionPosition{};
        int CaptionVertAdj = 0;
        int CharHeight = 0;
        QFont Font;
        bool operator==(const TValueFreeInputs&) const = default;
    };
    TValueFreeInputs ValueFreeInputs() const;
    void RunValueFreeSteps();
    // Draws the value-free steps, or replays them; true when replayed.
    bool DrawValueFreeSteps(bool& sameInputs);
    void ProbeValueFreeSteps();
    // Notes a rectangle that a value step draws in.
    void Touch(const QRect& r) { FTouched |= r; }
    QRect TextRect(int x, int y, const QString& text) const;
    // The face as the static layer and the value-free steps leave it, kept
    // for putting back what a readout covered.
    void MakeUnderlay();
    void RestoreUnderlay(const QRect& logical);
    struct TUnderlay {
        bool Valid = false;
        bool StaticFresh = false; // the static layer was drawn by this redraw
        TValueFreeInputs Inputs;
        QImage Image;
    };
    TUnderlay FUnderlay;

    TGaugeCanvas FFace;
    TGaugeCanvas FMask;
    TGaugeCanvas FInvMask;
    TGaugeCanvas FCompose;
    QImage FBackGround;
    bool FComposed = false; // the presented image is up to date with the layers

    struct TValueFreeCache {
        bool Known = false;  // Inputs hold the inputs of the last draw
        bool Probed = false; // a snapshot was tried for these inputs
        TValueFreeInputs Inputs;
        TLayerSnapshot Snapshot;
        TGaugeCanvas::TState StateAfter;
        bool MovesPen = false;
    };
    TValueFreeCache FValueFree;
    struct TValueText {
        bool Valid = false;
        float Value = 0;
        int Precision = 0;
        int Digits = 0;
        char Separator = '.';
        QString Text;
    };
    mutable TValueText FValueTexts[2];
    mutable int FNextValueText = 0;
    bool FSnapshotsEnabled = true;
    // What changed on the face since the last presentation.
    bool FPresentAll = true;
    QRect FPresentRect;
    QRect FTouched;       // drawn by the value steps of this dynamic layer
    QRect FTouchedBefore; // ... and of the one before
    std::int32_t FTag = 0;
};
