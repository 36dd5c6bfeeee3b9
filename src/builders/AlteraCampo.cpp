#include "builders/AlteraCampo.h"

TFAlteraCampo::TFAlteraCampo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAlteraCampo"));
    setWindowTitle(QStringLiteral("Alterar Campo"));
}
