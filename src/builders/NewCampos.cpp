/*
 * Adds one column to the table the dialog was opened for. The table is shown in a locked combo,
 * while the column name, type and nullability are the user's choice. On confirmation the type is
 * checked first, the open result is closed, and the ALTER TABLE is sent between two COMMITs. The
 * dialog closes only if that whole sequence succeeds.
 */
#include "builders/NewCampos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "builders/Comum.h"
#include "ib/Identifier.h"
#include "workspace/ServicoConexao.h"

TFNewCampos::TFNewCampos(const QString& tabela, QWidget* parent) : QDialog(parent), Tabela(tabela) {
    setObjectName(QStringLiteral("FNewCampos"));
    setWindowTitle(QStringLiteral("Novo Campo"));
    MolduraDialogo(this, 347, 134);
    CentrarNaTela(this);

    (new QLabel(QStringLiteral("Tabela"), this))->setGeometry(8, 8, 120, 16);
    CBTabela = new QComboBox(this);
    CBTabela->setObjectName(QStringLiteral("CBTabela"));
    CBTabela->setGeometry(8, 26, 331, 24);
    (new QLabel(QStringLiteral("Nome do Campo"), this))->setGeometry(8, 56, 160, 16);
    EDCampo = new QLineEdit(this);
    EDCampo->setObjectName(QStringLiteral("EDCampo"));
    EDCampo->setMaxLength(30);
    EDCampo->setGeometry(8, 74, 160, 24);
    (new QLabel(QStringLiteral("Tipo do campo"), this))->setGeometry(176, 56, 160, 16);
    CBTipoCampo = new QComboBox(this);
    CBTipoCampo->setObjectName(QStringLiteral("CBTipoCampo"));
    // The listed types are suggestions: one can be typed, for instance to give a length, which is
    // why SBConfirmaClick checks the text before using it.
    CBTipoCampo->setEditable(true);
    CBTipoCampo->setInsertPolicy(QComboBox::NoInsert);
    CBTipoCampo->addItems(TiposDeCampo());
    // No type is preselected, so the user has to pick or type one.
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->setGeometry(176, 74, 163, 24);
    CBNulo = new QCheckBox(QStringLiteral("Aceita Nulo"), this);
    // Nullable is the default; only clearing the box adds NOT NULL to the statement.
    CBNulo->setChecked(true);
    CBNulo->setGeometry(8, 104, 110, 22);
    SBConfirma = new QPushButton(QStringLiteral("Executar"), this);
    SBConfirma->setGeometry(175, 102, 80, 28);
    SBCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancela->setGeometry(259, 102, 80, 28);
    SBConfirma->setAutoDefault(false);
    SBCancela->setAutoDefault(false);
    connect(SBConfirma, &QPushButton::clicked, this, &TFNewCampos::SBConfirmaClick);
    connect(SBCancela, &QPushButton::clicked, this, &TFNewCampos::SBCancelaClick);
}

void TFNewCampos::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Shows the table as the single entry of a disabled combo. The statement is built from Tabela and
// not from this combo, which is there for display.
void TFNewCampos::FormShow() {
    CBTabela->clear();
    CBTabela->addItem(Tabela);
    CBTabela->setCurrentIndex(0);
    CBTabela->setEnabled(false);
}

void TFNewCampos::SBConfirmaClick() {
    // Uppercased before the check, so that the text checked is the very text sent.
    const QString tipo = CBTipoCampo->currentText().toUpper();
    if (!TipoSeguro(tipo)) {
        RecusarTipo(tipo);
        return;
    }
    // Comes before the COMMIT below, so that a result still open from an earlier query is closed
    // before its transaction ends.
    Servico<ServicoConexao>::obter().FecharResultado();
    // The main transaction is committed first, so that nothing of it holds the
    // table open; then the column, committed (a NOT NULL column on a table with
    // rows is refused only then, and undone).
    const bool feito =
        EnviarComandos({QStringLiteral("COMMIT"),
                        QStringLiteral("ALTER TABLE ") + ib::quoteIdentifier(Tabela.trimmed()) +
                            QStringLiteral(" ADD ") + EDCampo->text().toUpper() + QLatin1Char(' ') +
                            tipo + (CBNulo->isChecked() ? QString() : QStringLiteral(" NOT NULL")),
                        QStringLiteral("COMMIT")});
    // Sent whether or not the column was accepted, and before the refusal is shown.
    EnviarSQL(QStringLiteral("AT_OBJ"));
    if (!feito) {
        MostrarRecusa();
        return;
    }
    accept();
}

void TFNewCampos::SBCancelaClick() {
    reject();
}
