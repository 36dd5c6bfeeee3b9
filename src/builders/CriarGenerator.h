#pragma once
// The generator window: a new generator with its first value, or a new value
// for an existing one (then a free-standing window listed under "Janelas").
#include <QDialog>

#include "ib/Query.h"

class QLineEdit;
class QPushButton;

class TFCriarGenerator : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Novo, Existente };
    TFCriarGenerator(Modo modo, QWidget* parent = nullptr);

    Modo modo;
    QLineEdit* EDnome;
    QLineEdit* EDNumero;
    QPushButton *SBCriar, *SBCancelar;
    ib::Query QGenerator;

    // The generator's name: the typed one, or the caption's text after its first "-".
    QString Nome() const;

    void FormActivate();
    void SBCriarClick();
    void SBCancelarClick();

protected:
    bool event(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void done(int resultado) override;

private:
    void removerDeJanelas();
    bool iniciado_ = false;
};
