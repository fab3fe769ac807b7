#include <cstdlib>

#include <QApplication>
#include <QWindow>

#include "demo_state.h"
#include "main_window.h"
#include "message_box.h"
#include "random_source.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallMessageBoxes();

    DemoState state;
    state.area = CreateArea(DemoAreaSide);

    MainWindow window(state, MakeRandomSource());
    window.CentreOnScreen();
    window.show();
    if (!window.windowHandle() || !window.windowHandle()->handle()) {
        ShowMessageBox(QStringLiteral("Error"), QStringLiteral("Problem To create windows"));
        return EXIT_FAILURE;
    }
    return application.exec();
}
