/*
 * Collects a new table's columns and keys as rows of one list and turns those rows into SQL. The
 * list is the only model: a picture number stored in each row tells a plain column, a primary key
 * column and a foreign key line apart, and nothing is sent until the rows are read back on
 * "Executar". Foreign key lines arrive from the "Criar FK" dialog as padded text and are cut apart
 * with that dialog's own functions. The statements go out as table, primary key, foreign keys and
 * commit, because each key needs the table to exist.
 */
#include "builders/CriaTabela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "builders/Comum.h"
#include "builders/CriarFK.h"
#include "catalogue/Objetos.h"
#include "ib/Identifier.h"
#include "platform/Dialogos.h"
#include "workspace/ServicoConexao.h"

namespace {

enum Coluna { kCampo = 0, kTipo = 1, kNulo = 2, kID = 3 };
// The picture number is kept as data beside the icon, since a number cannot be read back from an
// icon and Comandos decides by it.
constexpr int kImagem = Qt::UserRole;

int imagemDe(const QTreeWidgetItem* linha) {
    return linha->data(kCampo, kImagem).toInt();
}

// Giving the list as parent appends the row and makes the list its owner.
QTreeWidgetItem* novaLinha(QTreeWidget* lista, const QString& campo, int imagem,
                           const QString& tipo, const QString& nulo, const QString& id) {
    auto* linha = new QTreeWidgetItem(lista, {campo, tipo, nulo, id});
    linha->setData(kCampo, kImagem, imagem);
    linha->setIcon(kCampo, ImagemDaLinha(imagem));
    return linha;
}

// The whole text stripped, its last character (the trailing comma) replaced by ")".
QString fechar(const QString& texto) {
    // Trimming comes first so that the character cut is the comma and not a blank: "CREATE TABLE T
    // ( A INTEGER," becomes "CREATE TABLE T ( A INTEGER)". The text must end in a comma.
    QString t = texto.trimmed();
    t.chop(1);
    return t + QLatin1Char(')');
}

}  // namespace

TFCriaTabela::TFCriaTabela(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCriaTabela"));
    setWindowTitle(QStringLiteral("Nova Tabela"));
    MolduraDialogo(this, 440, 404);

    (new QLabel(QStringLiteral("Tabela"), this))->setGeometry(8, 8, 120, 16);
    EdTabela = new QLineEdit(QStringLiteral("NOVA_TABELA"), this);
    EdTabela->setObjectName(QStringLiteral("EdTabela"));
    EdTabela->setFont(QFont(QStringLiteral("Courier New")));
    EdTabela->setGeometry(8, 26, 424, 24);
    Maiusculas(EdTabela);

    (new QLabel(QStringLiteral("Campo"), this))->setGeometry(8, 58, 120, 16);
    EdCampo = new QLineEdit(this);
    EdCampo->setObjectName(QStringLiteral("EdCampo"));
    EdCampo->setGeometry(8, 76, 200, 24);
    Maiusculas(EdCampo);
    (new QLabel(QStringLiteral("Tipo do campo"), this))->setGeometry(216, 58, 120, 16);
    CBTipoCampo = new QComboBox(this);
    CBTipoCampo->setObjectName(QStringLiteral("CBTipoCampo"));
    CBTipoCampo->setEditable(true);
    // A type typed by hand stays in the edit line and is not added to the offered list.
    CBTipoCampo->setInsertPolicy(QComboBox::NoInsert);
    CBTipoCampo->addItems(TiposDeCampo());
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->setGeometry(216, 76, 216, 24);
    Maiusculas(CBTipoCampo);

    CBChave = new QCheckBox(QStringLiteral("Chave Primaria"), this);
    CBChave->setChecked(true);
    CBChave->setGeometry(8, 108, 130, 22);
    CBNulo = new QCheckBox(QStringLiteral("Aceita Nulo"), this);
    CBNulo->setChecked(true);
    CBNulo->setGeometry(144, 108, 110, 22);

    SBIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    SBIncluir->setGeometry(262, 106, 56, 26);
    SBExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    SBExcluir->setGeometry(320, 106, 56, 26);
    SpeedButton1 = new QPushButton(QStringLiteral("FK"), this);
    SpeedButton1->setGeometry(378, 106, 54, 26);

    LVCampos = new QTreeWidget(this);
    LVCampos->setObjectName(QStringLiteral("LVCampos"));
    LVCampos->setRootIsDecorated(false);
    LVCampos->setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Tipo"),
                               QStringLiteral("Nulo"), QStringLiteral("ID")});
    LVCampos->header()->setStretchLastSection(false);
    LVCampos->setColumnWidth(kCampo, 200);
    LVCampos->setColumnWidth(kTipo, 150);
    LVCampos->setColumnWidth(kNulo, 10);
    LVCampos->setColumnWidth(kID, 10);
    LVCampos->setGeometry(8, 140, 424, 220);

    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(268, 368, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(352, 368, 80, 28);

    // In a dialog, Enter in an edit line would otherwise press one of these buttons.
    for (QPushButton* b : {SBIncluir, SBExcluir, SpeedButton1, SBCriar, SBCancelar})
        b->setAutoDefault(false);
    // clicked() answers the user only, so a setChecked() from code does not run the handler.
    connect(CBChave, &QCheckBox::clicked, this, &TFCriaTabela::CBChaveClick);
    connect(SBIncluir, &QPushButton::clicked, this, &TFCriaTabela::SBIncluirClick);
    connect(SBExcluir, &QPushButton::clicked, this, &TFCriaTabela::SBExcluirClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFCriaTabela::SpeedButton1Click);
    connect(SBCriar, &QPushButton::clicked, this, &TFCriaTabela::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriaTabela::SBCancelarClick);
    // Both boxes were just ticked; this brings "Aceita Nulo" in line with the ticked key box
    // before the dialog is shown.
    FormActivate();
}

bool TFCriaTabela::event(QEvent* evento) {
    const bool r = QDialog::event(evento);
    // Arrives each time the window becomes active, so also on return from a message box or from
    // "Criar FK".
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return r;
}

void TFCriaTabela::FormActivate() {
    CBChaveClick();
}

void TFCriaTabela::CBChaveClick() {
    // A key column is always NOT NULL.
    CBNulo->setChecked(!CBChave->isChecked());
    CBNulo->setEnabled(!CBChave->isChecked());
}

void TFCriaTabela::SBIncluirClick() {
    const QString nome = EdCampo->text().trimmed();
    // The first 30 characters of a foreign key line are its local name, so a column already
    // brought in by a foreign key is refused as well.
    for (int i = 0; i < LVCampos->topLevelItemCount(); ++i)
        if (LVCampos->topLevelItem(i)->text(kCampo).left(30).trimmed() == nome) {
            platform::dialogos().informar(QStringLiteral("Já existe este campo nesta tabela!"));
            return;
        }
    const QString tipo = CBTipoCampo->currentText().trimmed().toUpper();
    // Checked before the row exists, because Comandos copies the type from the row into CREATE
    // TABLE unchanged. A refusal leaves the typed field and type in place.
    if (!TipoSeguro(tipo)) {
        RecusarTipo(tipo);
        return;
    }
    // The ID is a blank, which does not convert to a number; that is how IncluirChaveEstrangeira
    // passes over column rows when it looks for the last group.
    novaLinha(LVCampos, EdCampo->text(), CBChave->isChecked() ? 1 : 0, tipo,
              CBNulo->isChecked() ? QStringLiteral("Sim") : QStringLiteral("Não"),
              QStringLiteral(" "));
    EdCampo->clear();
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->clearEditText();
}

void TFCriaTabela::SBExcluirClick() {
    // Deleting the item also takes it out of the list. When one line of a foreign key goes, the
    // key is later built from the lines left in its group.
    if (QTreeWidgetItem* linha = LVCampos->currentItem()) delete linha;
}

void TFCriaTabela::IncluirChaveEstrangeira(const ChaveEstrangeira& fk) {
    int grupo = 0;
    // Searching from the bottom finds the highest group first, as groups are appended in rising
    // order. With IDs blank, 1, 1, blank the new key gets 2; with no numbered row it gets 1. A
    // number is free again once its rows at the end are deleted.
    for (int i = LVCampos->topLevelItemCount() - 1; i >= 0; --i) {
        bool numero = false;
        const int id = LVCampos->topLevelItem(i)->text(kID).toInt(&numero);
        if (numero) {
            grupo = id;
            break;
        }
    }
    ++grupo;
    for (const QString& linha : fk.linhas)
        novaLinha(LVCampos, linha, 2, fk.tabela, QStringLiteral("Não"), QString::number(grupo));
}

void TFCriaTabela::SpeedButton1Click() {
    TFCriarFK dialogo(this);
    dialogo.exec();
    // Nothing was handed over if the dialog was cancelled or closed, and the list then stays as it
    // is.
    if (dialogo.entregue()) IncluirChaveEstrangeira(*dialogo.entregue());
}

// Walks the rows once, gathering column definitions, key names and foreign key statements, and
// joins them at the end. For table T with key row ID INTEGER "Não" and plain row NOME VARCHAR(40)
// "Sim" it gives "CREATE TABLE T ( ID INTEGER NOT NULL,NOME VARCHAR(40))", "ALTER TABLE T ADD
// PRIMARY KEY (ID)" and "COMMIT". It may read the catalogue for the types of foreign key columns.
QStringList TFCriaTabela::Comandos() {
    const QString tabela = EdTabela->text();
    QStringList definicoes, chavesEstrangeiras;
    QString chave;
    // Made at the first foreign key column that needs its type looked up, so a table without one
    // never creates it.
    std::unique_ptr<TObjetos> obj;
    // A definition starts with the column's name and a blank, so the text before the first blank
    // is what is compared.
    const auto jaDefinido = [&definicoes](const QString& nome) {
        for (const QString& d : definicoes)
            if (d.section(QLatin1Char(' '), 0, 0).trimmed() == nome) return true;
        return false;
    };
    const int n = LVCampos->topLevelItemCount();
    // The index moves in two places: by one for a column, by the whole run for a foreign key. The
    // inner loop takes at least the row it started on, since that row meets its own conditions, so
    // the walk ends.
    for (int i = 0; i < n;) {
        const QTreeWidgetItem* linha = LVCampos->topLevelItem(i);
        if (imagemDe(linha) != 2) {
            const QString nome = linha->text(kCampo).left(30).trimmed();
            definicoes << nome + QLatin1Char(' ') + linha->text(kTipo) +
                              (linha->text(kNulo) == QStringLiteral("Não")
                                   ? QStringLiteral(" NOT NULL")
                                   : QString());
            if (imagemDe(linha) == 1) chave += nome + QLatin1Char(',');
            ++i;
            continue;
        }
        // One foreign key: the run of rows with the same group number.
        const QString grupo = linha->text(kID);
        const QString referenciada = linha->text(kTipo);
        QStringList locais, referenciados;
        for (; i < n && imagemDe(LVCampos->topLevelItem(i)) == 2 &&
               LVCampos->topLevelItem(i)->text(kID) == grupo;
             ++i) {
            const QString texto = LVCampos->topLevelItem(i)->text(kCampo);
            // The local name is the referenced column's (from the catalogue,
            // quoted) unless the user renamed it (typed, as typed).
            const QString ref = NomeReferenciadoDaLinha(texto);
            const QString local = NomeParaComando(NomeLocalDaLinha(texto), {ref});
            // A column that has its own row, or came with an earlier foreign key, keeps that
            // definition. Otherwise it is created here with the referenced column's type, as NOT
            // NULL.
            if (!jaDefinido(local)) {
                if (!obj)
                    obj = std::make_unique<TObjetos>(&Servico<ServicoConexao>::obter().Banco(),
                                                     &Servico<ServicoConexao>::obter().Transacao());
                QString tipo;
                // The read fills a local variable used on the next line, so the call must not
                // return before the read is done.
                NoTrabalhador([&] { tipo = obj->TipoCampo(ref, referenciada); });
                definicoes << local + QLatin1Char(' ') + tipo + QStringLiteral(" NOT NULL");
            }
            // Both lists grow together: the position in one names the partner in the other, in the
            // order of the rows.
            locais << local;
            // Names read from the catalogue are written as the server needs them.
            referenciados << ib::quoteIdentifier(ref);
        }
        chavesEstrangeiras << QStringLiteral("ALTER TABLE ") + tabela.trimmed() +
                                  QStringLiteral(" ADD FOREIGN KEY (") + locais.join(u',') +
                                  QStringLiteral(") REFERENCES ") +
                                  ib::quoteIdentifier(referenciada) + QLatin1Char('(') +
                                  referenciados.join(u',') + QLatin1Char(')');
    }
    QString criar = QStringLiteral("CREATE TABLE ") + tabela + QStringLiteral(" ( ");
    for (const QString& d : definicoes) criar += d + QLatin1Char(',');
    const QString primaria =
        QStringLiteral(" ALTER TABLE ") + tabela + QStringLiteral(" ADD PRIMARY KEY (") + chave;
    QStringList comandos{fechar(criar)};
    // With no key column there is no key to add: the statement could only fail.
    if (!chave.isEmpty()) comandos << fechar(primaria);
    // The commit stands last, after all the statements it is to make permanent.
    comandos << chavesEstrangeiras << QStringLiteral("COMMIT");
    return comandos;
}

void TFCriaTabela::SBCriarClick() {
    // All or nothing: a refused statement undoes the others and the dialog
    // stays open with what was typed.
    const bool feito = EnviarComandos(Comandos());
    // Sent after success and refusal alike, before the outcome is looked at.
    EnviarSQL(QStringLiteral("AT_OBJ"));
    if (!feito) {
        MostrarRecusa();
        return;
    }
    accept();
}

void TFCriaTabela::SBCancelarClick() {
    reject();
}
