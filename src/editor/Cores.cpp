#include "editor/Cores.h"

TFCores::TFCores(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCores"));
    setWindowTitle(QStringLiteral("Cores"));
    setFixedSize(182, 174);
}
