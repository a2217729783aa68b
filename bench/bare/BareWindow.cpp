// The yardstick for start-up time, memory and idling: a Qt Widgets program
// that shows one empty window and waits.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(224, 243);
    window.show();
    return app.exec();
}
