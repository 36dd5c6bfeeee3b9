#include "info/Inf.h"

TFInf::TFInf(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FInf"));
    setWindowTitle(QStringLiteral("Informações"));
    setFixedSize(323, 228);
}
