// The program's entry point. The main window comes with the workspace; until
// then this opens a bare window so that the build and run scripts have a target.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Vandrel"));
    window.setWindowTitle(QStringLiteral("Vandrel"));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
