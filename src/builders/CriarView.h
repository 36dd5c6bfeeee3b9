#pragma once
// "Nova View": a view's name and its SELECT.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFCriarView : public QDialog {
    Q_OBJECT
public:
    explicit TFCriarView(QWidget* parent = nullptr);

    QLineEdit* EDnome;
    QPlainTextEdit* RSQL;
    QPushButton *SBCriar, *SBCancelar;

    void SBCriarClick();
    void SBCancelarClick();
};
