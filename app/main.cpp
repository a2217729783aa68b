#include "app/TApplication.h"
#include "app/TFormMain.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/Tfm_About.h"
#include "gauge/GaugeGeometry.h"
#include "platform/RegionalFormats.h"
#include "resources/Resources.h"

#include <QtGui/QIcon>

int main(int argc, char** argv)
{
    // On a Wayland desktop a window can neither stay on top nor place itself:
    // run through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TApplication app(argc, argv);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(ResourcePath(QStringLiteral("icons"), QStringLiteral("piececount-%1.png").arg(size)));
    app.setWindowIcon(icon);
    SetGaugeDecimalSeparatorSource([] { return RegionalFormats().DecimalSeparator(); });

    // The main window first, then the about box and the configuration dialog,
    // both hidden until shown.
    TFormMain FormMain(TApplication::applicationFilePath());
    Tfm_About fm_About(&FormMain);
    TFormConfig FormConfig(&FormMain);
    FormMain.SetDialogs(&FormConfig, &fm_About);

    FormMain.show();
    return app.exec();
}
