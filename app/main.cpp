#include "app/TApplication.h"
#include "app/TFormMain.h"

#include <QtCore/QByteArray>

int main(int argc, char** argv)
{
    // On a Wayland desktop a window can neither stay on top nor place itself:
    // run through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TApplication app(argc, argv);

    TFormMain FormMain(TApplication::applicationFilePath());
    FormMain.show();
    return app.exec();
}
