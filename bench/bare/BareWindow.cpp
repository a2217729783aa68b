// The yardstick for start-up time, memory and idling: a Qt Widgets program
// that shows one empty frameless window of the program's size and waits. With --animate it repaints a strip
// of the window every 50 ms, as an animation playing does. With --text it
// paints the texts the program's window shows, in the same fonts, and
// nothing else: what any window with text pays for the text stack.
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstring>

namespace {

class Strip final : public QWidget {
public:
    using QWidget::QWidget;
    int frame = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), frame % 2 ? Qt::darkGreen : Qt::darkBlue);
    }
};

// The program's texts: the gauge's scale and readout, the count and the
// button's caption.
class Texts final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont gauge(QStringLiteral("Arial"));
        gauge.setPixelSize(16);
        gauge.setBold(true);
        p.setFont(gauge);
        for (int i = 0; i <= 10; ++i)
            p.drawText(10 + i * 19, 100, QString::number(i));
        p.drawText(60, 120, QStringLiteral("x1000/hour"));
        p.drawText(90, 140, QStringLiteral("5948"));
        QFont count(QStringLiteral("Arial"));
        count.setPixelSize(27);
        count.setBold(true);
        p.setFont(count);
        p.drawText(100, 170, QStringLiteral("12"));
        QFont button(QStringLiteral("MS Sans Serif"));
        button.setPixelSize(11);
        button.setBold(true);
        p.setFont(button);
        p.drawText(170, 200, QStringLiteral("STOP"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(224, 243);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* texts = new Texts(&window);
        texts->setGeometry(0, 0, 224, 243);
    }
    if (argc > 1 && std::strcmp(argv[1], "--animate") == 0) {
        auto* strip = new Strip(&window);
        strip->setGeometry(4, 176, 150, 56);
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, strip, [strip] {
            ++strip->frame;
            strip->update();
        });
        timer->start(50);
    }
    window.show();
    return app.exec();
}
