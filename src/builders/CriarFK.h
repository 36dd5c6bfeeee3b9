#pragma once
// "Criar FK": picks the referenced table and its key columns, each paired
// with the local name the new table gives it.
#include <QDialog>
#include <QStringList>
#include <optional>

#include "ib/Query.h"

class QAction;
class QComboBox;
class QListWidget;
class QMenu;
class QPushButton;

// A foreign key as handed to the new table: the referenced table (trimmed)
// and its lines, each the local name and the referenced name padded to 31.
struct ChaveEstrangeira {
    QString tabela;
    QStringList linhas;
};

// One line of the pair list: both names padded to 31 characters.
QString LinhaDoPar(const QString& local, const QString& referenciado);
QString NomeLocalDaLinha(const QString& linha);         // its first 30 characters, trimmed
QString NomeReferenciadoDaLinha(const QString& linha);  // after the first 31, trimmed

class TFCriarFK : public QDialog {
    Q_OBJECT
public:
    explicit TFCriarFK(QWidget* parent = nullptr);

    QComboBox* CBTabFK;
    QListWidget* LBCampos;
    QMenu* PopupCampos;
    QAction* Alterarnome1;
    QPushButton *SBIncluir, *SBCancelar;
    ib::Query Qry;

    // What "Incluir" handed over; none after "Cancelar".
    const std::optional<ChaveEstrangeira>& entregue() const { return entregue_; }

    void FormActivate();
    void CBTabFKChange();
    void Alterarnome1Click();
    void SBIncluirClick();
    void SBCancelarClick();

protected:
    bool event(QEvent* evento) override;

private:
    std::optional<ChaveEstrangeira> entregue_;
    bool preenchida_ = false;
};
