#pragma once
// The colour dialog "Cores" and the colour list its three boxes share.
#include <QColor>
#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

// The 50 entries of the colour list: 20 fixed colours, then the desktop's.
constexpr int kCoresNaLista = 50;
QColor CorDaLista(int indice);  // black outside the list
QString NomeDaCor(int indice);

// Made once at start-up, hidden, and shown again by each use.
class TFCores : public QDialog {
    Q_OBJECT
public:
    explicit TFCores(QWidget* parent = nullptr);
    ~TFCores() override;

    QComboBox* CorFundo;
    QComboBox* CorTexto;
    QComboBox* CorReservada;
    QPushButton* BOK;
    QPushButton* BCancelar;

    // Both buttons tell the main window that colours were confirmed, then close.
    void BOKClick();
    void BCancelarClick();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};

// The dialog made at start-up, or none.
TFCores* FCores();
