#pragma once
// The chooser of the "Bancos" menu: every registered database in menu order,
// searched by any part of its path, for lists too long for a menu. "Conectar"
// and "ShutDown" do what the entry's own commands do.
#include <QDialog>
#include <QPointer>
#include <vector>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TFPrincipal;

class TFEscolhaBanco : public QDialog {
    Q_OBJECT
public:
    TFEscolhaBanco(TFPrincipal& principal, QWidget* pai = nullptr);

    QLineEdit* EDProcurar;
    QListWidget* LBBancos;
    QPushButton* BTConectar;
    QPushButton* BTShutDown;

    // The entry of the selected line; null when none.
    QMenu* selecionada() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void filtrar();
    void executar(bool conectar);

    TFPrincipal& principal_;
    std::vector<QPointer<QMenu>> entradas_;
};
