// zuVuri: start-up. Splash, data module (settings, language, database), operator
// login, then the main window and the message loop.
#include "app/ui/uStartup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuVuri"));
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    return RunApplication(app);
}
