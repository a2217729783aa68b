#pragma once

// Paints a THistoryChartModel: the pieces per quarter of an hour as bars on
// the left axis, the running count as a line on the right axis, shaded
// stretches behind them over the plot's height, the next day's hours tinted
// and named, the local hours below and a legend under them. Rectangles and
// axes are drawn without antialiasing, so their edges fall on whole device
// pixels at any scale (sharp at 200 %); the line and the texts are smooth.

#include "history/THistoryChartModel.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

class THistoryChart final : public QWidget {
    Q_OBJECT
public:
    explicit THistoryChart(QWidget* parent = nullptr);

    void SetModel(THistoryChartModel model);
    const THistoryChartModel& Model() const { return model_; }

    // Where things land, in the widget's coordinates.
    QRectF PlotRect() const;
    double XOf(std::int64_t utcMs) const;
    double PiecesY(double pieces) const;
    double CountY(double count) const;

    static const QColor BarColor;
    static const QColor CountColor;
    static const QColor NextDayColor;
    // The colour a shade of `kind` is painted in (translucent), and its
    // name in the legend.
    static QColor ShadeColor(TShadeKind kind);
    static QString ShadeName(TShadeKind kind);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int LegendHeight() const;
    void PaintBackground(QPainter& p, const QRectF& plot) const;
    void PaintBars(QPainter& p, const QRectF& plot) const;
    void PaintCountLine(QPainter& p) const;
    void PaintAxes(QPainter& p, const QRectF& plot) const;
    void PaintHours(QPainter& p, const QRectF& plot) const;
    void PaintLegend(QPainter& p, const QRectF& plot) const;

    THistoryChartModel model_;
};
