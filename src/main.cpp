#include "frmNirp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nirp"));
    QApplication::setApplicationVersion(QStringLiteral("1.07"));
    frmNirp window;
    if (!window.Form_Load())
        return 0;
    window.show();
    return app.exec();
}
