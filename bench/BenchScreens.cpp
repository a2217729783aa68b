/*
 * Sets up a headless layout of two screens for the benchmarks and finds a screen by its device
 * pixel ratio. UseBenchScreens writes a screen layout to the temp folder and points the offscreen
 * platform at it, with scale factors 1 and 2. It must run before the application object exists,
 * and BenchScreen then picks among the screens this produced.
 */
#include "bench/BenchScreens.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cmath>

void UseBenchScreens()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = QDir::temp().filePath(QStringLiteral("piececount-bench-screens.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(R"({"screens": [
  {"name": "one", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96},
  {"name": "two", "x": 1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96}
]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        qputenv("QT_SCREEN_SCALE_FACTORS", "1;2");
    } else {
        // Without the layout file only the plain offscreen platform is used, so a request for
        // ratio 2 may fall back to the primary screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

QScreen* BenchScreen(int devicePixelRatio)
{
    for (QScreen* s : QGuiApplication::screens())
        if (std::lround(s->devicePixelRatio()) == devicePixelRatio)
            return s;
    return QGuiApplication::primaryScreen();
}
