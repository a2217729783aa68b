// Saves a rectangle of the X screen as a PNG; scripts/screenshot uses it for
// the picture of the running program in the README.
//
//   grab_screen <x> <y> <width> <height> <out.png>

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fputs("usage: grab_screen <x> <y> <width> <height> <out.png>\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
        QByteArray(argv[4]).toInt());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[5]), "PNG", 9)) {
        std::fprintf(stderr, "grab_screen: cannot grab the screen into %s\n", argv[5]);
        return 1;
    }
    return 0;
}
