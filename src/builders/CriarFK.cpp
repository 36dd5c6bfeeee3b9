/*
 * Lets the user pick a table, lists its primary key columns and pairs each with a local name for
 * the new table. A pair exists only as the text of a list item, in fixed columns that LinhaDoPar
 * writes and the two cutting functions read, so the three must keep the same widths. "Incluir"
 * stores the pairs before the dialog closes, and the caller fetches them afterwards.
 */
#include "builders/CriarFK.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "builders/Comum.h"
#include "catalogue/Objetos.h"
#include "platform/Dialogos.h"
#include "workspace/Global.h"
#include "workspace/ServicoConexao.h"

// "COD" and "ID" give COD at position 0 and ID at position 31, in a line of 62 characters. The cut
// at 30 leaves at least one blank between the names.
QString LinhaDoPar(const QString& local, const QString& referenciado) {
    // A name longer than 30 would push the referenced one out of its column.
    return local.trimmed().left(30).leftJustified(31) +
           referenciado.trimmed().left(30).leftJustified(31);
}

QString NomeLocalDaLinha(const QString& linha) {
    return linha.left(30).trimmed();
}

QString NomeReferenciadoDaLinha(const QString& linha) {
    return linha.mid(31).trimmed();
}

TFCriarFK::TFCriarFK(QWidget* parent)
    : QDialog(parent),
      Qry(&Servico<ServicoConexao>::obter().Banco(),
          &Servico<ServicoConexao>::obter().Transacao()) {
    setObjectName(QStringLiteral("FCriarFK"));
    setWindowTitle(QStringLiteral("Criar FK"));
    MolduraDialogo(this, 378, 246);

    auto* rotulo = new QLabel(QStringLiteral("Tabela"), this);
    rotulo->setGeometry(8, 8, 60, 16);
    CBTabFK = new QComboBox(this);
    CBTabFK->setObjectName(QStringLiteral("CBTabFK"));
    CBTabFK->setEditable(false);
    CBTabFK->setGeometry(8, 26, 362, 24);

    LBCampos = new QListWidget(this);
    LBCampos->setObjectName(QStringLiteral("LBCampos"));
    // The font has a fixed width, so the padded names line up as two columns.
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setPixelSize(12);
    LBCampos->setFont(fonte);
    LBCampos->setGeometry(8, 58, 362, 142);
    LBCampos->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupCampos = new QMenu(this);
    Alterarnome1 = PopupCampos->addAction(QStringLiteral("Alterar nome"));
    connect(LBCampos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupCampos->popup(LBCampos->viewport()->mapToGlobal(p)); });
    connect(Alterarnome1, &QAction::triggered, this, &TFCriarFK::Alterarnome1Click);

    SBIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    SBIncluir->setGeometry(206, 210, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(290, 210, 80, 28);
    SBIncluir->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBIncluir, &QPushButton::clicked, this, &TFCriarFK::SBIncluirClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriarFK::SBCancelarClick);
    // activated() follows a choice by the user only, so filling or clearing the box reads nothing.
    // Choosing the same table again also arrives here and discards changed names.
    connect(CBTabFK, &QComboBox::activated, this, [this] { CBTabFKChange(); });
}

bool TFCriarFK::event(QEvent* evento) {
    const bool r = QDialog::event(evento);
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return r;
}

void TFCriarFK::FormActivate() {
    // Filled once per opening: coming back from "Alterar nome" must not
    // clear the chosen table while its pairs stay.
    if (preenchida_) return;
    preenchida_ = true;
    CBTabFK->clear();
    for (const QString& t : NomesTabelas()) CBTabFK->addItem(t.trimmed());
    CBTabFK->setCurrentIndex(-1);
}

void TFCriarFK::CBTabFKChange() {
    LBCampos->clear();
    const QString tabela = CBTabFK->currentText();
    if (tabela.isEmpty()) return;
    QStringList nomes;
    // Only the names are gathered on the worker; the list widget is filled after the call, because
    // Qt allows widgets to be touched on the GUI thread alone.
    NoTrabalhador([&] {
        TObjetos obj(&Servico<ServicoConexao>::obter().Banco(),
                     &Servico<ServicoConexao>::obter().Transacao());
        obj.ListaChavePrimaria(Qry, tabela);
        for (Qry.first(); !Qry.eof(); Qry.next())
            nomes << Qry.asString(QStringLiteral("NOME_CAMPO")).trimmed();
        Qry.close();
    });
    // Both halves start out the same, so the local name is the referenced one until it is altered.
    for (const QString& nome : nomes) LBCampos->addItem(LinhaDoPar(nome, nome));
}

void TFCriarFK::Alterarnome1Click() {
    QListWidgetItem* item = LBCampos->currentItem();
    if (!item) return;
    const QString linha = item->text();
    const std::optional<QString> novo = platform::dialogos().perguntar(
        QStringLiteral("Campo"), QStringLiteral("Altere o nome do campo"), NomeLocalDaLinha(linha));
    if (!novo) return;
    // The line is rebuilt from both names, not patched, so the referenced name stays at position
    // 31 whatever the new length.
    item->setText(LinhaDoPar(*novo, NomeReferenciadoDaLinha(linha)));
}

void TFCriarFK::SBIncluirClick() {
    // With no pairs there is no key to hand over, and the dialog stays open.
    if (LBCampos->count() == 0) return;
    ChaveEstrangeira fk;
    fk.tabela = CBTabFK->currentText().trimmed();
    for (int i = 0; i < LBCampos->count(); ++i) fk.linhas << LBCampos->item(i)->text();
    entregue_ = fk;
    accept();
}

void TFCriarFK::SBCancelarClick() {
    entregue_.reset();
    reject();
}
