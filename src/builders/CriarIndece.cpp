/*
 * Builds the dialog that creates an index on one table. Activating the window fills the combo with
 * the table's columns through Qry; the user then copies names into LKCampos, whose order becomes
 * the order of the index columns. The execute button turns that list into one CREATE INDEX
 * followed by a COMMIT. The dialog closes as accepted when both go through and stays open with the
 * reason shown otherwise.
 */
#include "builders/CriarIndece.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "builders/Comum.h"
#include "catalogue/Objetos.h"
#include "ib/Identifier.h"
#include "platform/Dialogos.h"
#include "workspace/ServicoConexao.h"

// Qry is given pointers to the connection service's database and transaction, so both must stay
// alive for as long as the dialog reads through it.
TFCriarIndece::TFCriarIndece(const QString& tabela, QWidget* parent)
    : QDialog(parent),
      Tabela(tabela),
      Qry(&Servico<ServicoConexao>::obter().Banco(),
          &Servico<ServicoConexao>::obter().Transacao()) {
    setObjectName(QStringLiteral("FCriarIndece"));
    setWindowTitle(QStringLiteral("Criar indice"));
    MolduraDialogo(this, 530, 134, false);

    (new QLabel(QStringLiteral("Nome"), this))->setGeometry(8, 8, 200, 16);
    EDNome = new QLineEdit(QStringLiteral("IDX_NOVO"), this);
    EDNome->setObjectName(QStringLiteral("EDNome"));
    EDNome->setMaxLength(30);
    EDNome->setGeometry(8, 26, 200, 24);
    Maiusculas(EDNome);
    (new QLabel(QStringLiteral("Tipo do campo"), this))->setGeometry(8, 56, 200, 16);
    // Holds the column names read by FormActivate, not field types, and is not editable, so what
    // SBIncluirClick copies comes from the catalogue.
    CBCampo = new QComboBox(this);
    CBCampo->setObjectName(QStringLiteral("CBCampo"));
    CBCampo->setFont(QFont(QStringLiteral("Courier New")));
    CBCampo->setGeometry(8, 74, 200, 24);
    SBIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    SBIncluir->setGeometry(216, 74, 70, 26);
    SBExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    SBExcluir->setGeometry(216, 102, 70, 26);
    (new QLabel(QStringLiteral("Campos"), this))->setGeometry(294, 8, 140, 16);
    LKCampos = new QListWidget(this);
    LKCampos->setObjectName(QStringLiteral("LKCampos"));
    LKCampos->setGeometry(294, 26, 140, 102);
    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(442, 26, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(442, 58, 80, 28);
    // Qt makes push buttons in a dialog auto-default, so Enter in the name field would press one
    // of them; with this off a statement is sent by a deliberate click.
    for (QPushButton* b : {SBIncluir, SBExcluir, SBCriar, SBCancelar}) b->setAutoDefault(false);
    connect(SBIncluir, &QPushButton::clicked, this, &TFCriarIndece::SBIncluirClick);
    connect(SBExcluir, &QPushButton::clicked, this, &TFCriarIndece::SBExcluirClick);
    connect(SBCriar, &QPushButton::clicked, this, &TFCriarIndece::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriarIndece::SBCancelarClick);
}

// The base class handles the event first and its result is returned unchanged; activation is an
// extra hook, not a replacement for the dialog's own handling.
bool TFCriarIndece::event(QEvent* evento) {
    const bool r = QDialog::event(evento);
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return r;
}

// Empties both lists and reads the columns again, so it can run at each activation without piling
// up repeated entries in the combo.
void TFCriarIndece::FormActivate() {
    LKCampos->clear();
    CBCampo->clear();
    TObjetos obj(&Servico<ServicoConexao>::obter().Banco(),
                 &Servico<ServicoConexao>::obter().Transacao());
    // Leaves Qry open on the table's columns; the loop below walks it and the close ends the read.
    obj.CamposTabela(Qry, Tabela.trimmed());
    for (Qry.first(); !Qry.eof(); Qry.next())
        CBCampo->addItem(Qry.asString(QStringLiteral("NOME_CAMPO")).trimmed());
    Qry.close();
}

void TFCriarIndece::SBIncluirClick() {
    LKCampos->addItem(CBCampo->currentText());
}

void TFCriarIndece::SBExcluirClick() {
    // Deleting a QListWidgetItem also takes it out of its list. With no current row the pointer is
    // null and nothing happens.
    if (QListWidgetItem* item = LKCampos->currentItem()) delete item;
}

// Columns A and B chosen for an index IDX_NOVO give "CREATE INDEX IDX_NOVO ON T ( A,B ) ", with A,
// B and T passed through quoteIdentifier. The index name goes as typed.
void TFCriarIndece::SBCriarClick() {
    if (LKCampos->count() == 0) {
        platform::dialogos().informar(QStringLiteral("Não existem campos para o indice!"));
        return;
    }
    QStringList campos;
    // The columns and the table come from the catalogue: written as the server needs them.
    for (int i = 0; i < LKCampos->count(); ++i)
        campos << ib::quoteIdentifier(LKCampos->item(i)->text().trimmed());
    // Committed like the other builders' work, so that the table window, built
    // again in its own transaction, shows the index.
    const bool feito =
        EnviarComandos({QStringLiteral("CREATE INDEX ") + EDNome->text() + QStringLiteral(" ON ") +
                            ib::quoteIdentifier(Tabela) + QStringLiteral(" ( ") +
                            campos.join(u',') + QStringLiteral(" ) "),
                        QStringLiteral("COMMIT")},
                       true);
    // Set before the result is looked at, so enviado() is also true after a refused attempt that
    // the user then cancels; the dialog result alone would not tell that from a plain cancel.
    enviado_ = true;
    if (!feito) {
        MostrarRecusa();
        return;
    }
    accept();
}

void TFCriarIndece::SBCancelarClick() {
    reject();
}
