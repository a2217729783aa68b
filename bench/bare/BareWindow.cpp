// The yardstick for start-up time, memory and idling: a Qt Widgets program
// that shows one empty frameless window of the program's size and waits. With --animate it repaints a strip
// of the window every 50 ms, as an animation playing does.
#include <QtCore/QTimer>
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(224, 243);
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
