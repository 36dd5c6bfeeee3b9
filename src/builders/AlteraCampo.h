#pragma once
#include <QDialog>

// "Alterar Campo": changes a column's type; made once at start-up and reused.
class TFAlteraCampo : public QDialog {
    Q_OBJECT
public:
    explicit TFAlteraCampo(QWidget* parent = nullptr);
};
