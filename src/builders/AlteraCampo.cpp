/*
 * Changes the type of a table column and offers the statements used as a script file. SBCriarClick
 * first has the new type tested by the server and looks for a leftover backup column, then tries a
 * direct ALTER. Only if that is refused, and Impedimentos finds nothing that would be lost, does
 * it copy the values through a second column in six steps, each with its own commit. Once
 * statements have changed the table, or the copy has stopped half way, terminar refreshes the
 * views and saves the script. Catalogue reads go through NoTrabalhador and share the connection
 * service's transaction.
 */
#include "builders/AlteraCampo.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "builders/Comum.h"
#include "catalogue/Objetos.h"
#include "catalogue/VTabela.h"
#include "ib/Error.h"
#include "ib/Identifier.h"
#include "ib/Query.h"
#include "platform/GravacaoSegura.h"
#include "platform/Shell.h"
#include "workspace/ServicoConexao.h"
#include "workspace/Trabalho.h"

namespace {

// Closes each statement in Script, after the CR.
const QString kHifens = QStringLiteral("-----------------------------");

// Maiusculas reacts to typing only, so a name put here with setText keeps the case it has in the
// catalogue.
QLineEdit* campoSomenteLeitura(QWidget* pai) {
    auto* campo = new QLineEdit(pai);
    campo->setReadOnly(true);
    campo->setFont(QFont(QStringLiteral("Courier New")));
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, QColor(202, 202, 202));
    campo->setPalette(p);
    Maiusculas(campo);
    return campo;
}

}  // namespace

TFAlteraCampo::TFAlteraCampo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAlteraCampo"));
    setWindowTitle(QStringLiteral("Alterar Campo"));
    MolduraDialogo(this, 424, 109);

    (new QLabel(QStringLiteral("Campo"), this))->setGeometry(8, 8, 130, 16);
    EdCampo = campoSomenteLeitura(this);
    EdCampo->setObjectName(QStringLiteral("EdCampo"));
    EdCampo->setGeometry(8, 26, 130, 24);
    (new QLabel(QStringLiteral("Tipo atual do campo"), this))->setGeometry(146, 8, 130, 16);
    EDTipo = campoSomenteLeitura(this);
    EDTipo->setObjectName(QStringLiteral("EDTipo"));
    EDTipo->setGeometry(146, 26, 130, 24);
    (new QLabel(QStringLiteral("Alterar para"), this))->setGeometry(284, 8, 132, 16);
    CBTipoCampo = new QComboBox(this);
    CBTipoCampo->setObjectName(QStringLiteral("CBTipoCampo"));
    // Editable because the list entries are patterns: VARCHAR() is picked and then completed by
    // hand, for example to VARCHAR(40). NoInsert keeps such completed texts out of the list.
    CBTipoCampo->setEditable(true);
    CBTipoCampo->setInsertPolicy(QComboBox::NoInsert);
    CBTipoCampo->setFont(QFont(QStringLiteral("Courier New")));
    CBTipoCampo->addItems(TiposDeCampo());
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->setGeometry(284, 26, 132, 24);
    // Has to follow setEditable: without a line edit, Maiusculas does nothing to a combo box.
    Maiusculas(CBTipoCampo);

    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(252, 72, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(336, 72, 80, 28);
    // With auto-default on, Enter in the type field would press a button of the dialog, and so
    // could start the change by accident.
    SBCriar->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBCriar, &QPushButton::clicked, this, &TFAlteraCampo::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFAlteraCampo::SBCancelarClick);

    SaveDialog.titulo = QStringLiteral("Salvar script de alteração de campo");
    SaveDialog.filtro = QStringLiteral("Arquivo textp|*.txt");
}

void TFAlteraCampo::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// The order of the tests matters: "VARCHAR(20)" also contains CHAR and must be caught by the first
// test, which offers VARCHAR() only. "CHAR(10)" reaches the second and gets both VARCHAR() and
// CHAR(). "NUMERIC(9,2)" matches neither and gives an empty list.
QStringList TFAlteraCampo::TiposNovos(const QString& atual) {
    const QString t = atual.trimmed();
    const QString varchar = QStringLiteral("VARCHAR()");
    if (t == QLatin1String("INTEGER") || t.contains(QLatin1String("VARCHAR")) ||
        t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATE")) ||
        t.contains(QLatin1String("TIME")))
        return {varchar};
    if (t.contains(QLatin1String("CHAR"))) return {varchar, QStringLiteral("CHAR()")};
    return {};
}

void TFAlteraCampo::FormShow() {
    // SBCriarClick takes the table name back from the window title, so the title must hold the
    // bare name and nothing else.
    setWindowTitle(Tabela);
    EdCampo->setText(Campo);
    ib::Database& banco = Servico<ServicoConexao>::obter().Banco();
    ib::Transaction& transacao = Servico<ServicoConexao>::obter().Transacao();
    TObjetos obj(&banco, &transacao);
    EDTipo->setText(obj.TipoCampo(Campo, Tabela));
    const QStringList novos = TiposNovos(EDTipo->text());
    // Types with no list of their own keep what the last showing left.
    if (novos.isEmpty()) return;
    CBTipoCampo->clear();
    CBTipoCampo->addItems(novos);
    // Filling an empty combo box selects its first entry. Clearing the choice makes the user pick
    // a type, instead of sending "VARCHAR()" unread.
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->clearEditText();
}

// Works from the cheapest test to the dearest: empty text, then the shape of the text, then the
// server. On refusal motivo holds the text for the user; on success it is left as it was.
bool TFAlteraCampo::tipoAceito(const QString& tipo, QString& motivo) {
    if (tipo.isEmpty()) {
        motivo = QStringLiteral("O novo tipo do campo está vazio.");
        return false;
    }
    // The text goes unquoted into the SELECT below and later into ALTER TABLE, so its shape is
    // tested before it is joined to a statement. "INTEGER, X" stops here because of the comma
    // outside parentheses.
    if (!TipoSeguro(tipo)) {
        motivo = QStringLiteral("O novo tipo do campo não é válido: ") + tipo;
        return false;
    }
    // Only prepared, never run: the server's parser says whether it is a type.
    ib::Database& banco = Servico<ServicoConexao>::obter().Banco();
    ib::Transaction& transacao = Servico<ServicoConexao>::obter().Transacao();
    try {
        NoTrabalhador([&] {
            if (!transacao.inTransaction()) transacao.start();
            ib::Query prova(&banco, &transacao);
            // A colon inside the typed text must reach the server as it is, not be taken for a
            // parameter.
            prova.setParamCheck(false);
            prova.setSql(QStringLiteral("SELECT CAST(NULL AS ") + tipo +
                         QStringLiteral(") FROM RDB$DATABASE"));
            prova.prepare();
        });
        return true;
    } catch (const ib::Error& e) {
        // A lost connection says nothing about the type, so it goes on to the caller instead of
        // being reported as an invalid one.
        if (e.isConnectionLost()) throw;
        motivo = QStringLiteral("O novo tipo do campo não é válido: ") + tipo +
                 QStringLiteral("\r") + e.message();
        return false;
    }
}

namespace {

// Whether a trigger type (RDB$TRIGGER_TYPE) fires on UPDATE: the three
// actions of a row trigger are two bits each, 2 meaning update.
bool disparaNoUpdate(qlonglong tipo) {
    if (tipo < 1 || tipo > 255) return false;
    // Adding 1 and clearing the lowest bit drops the before/after difference: types 3 and 4 both
    // give 4, whose first pair is 2, an update. Type 17 gives 18: its first pair is 1 and its
    // second 2, so a trigger for insert or update is found too. Type 1 gives 2, whose first pair
    // is 1, and is not matched.
    const qlonglong v = (tipo + 1) & ~qlonglong(1);
    return ((v >> 1) & 3) == 2 || ((v >> 3) & 3) == 2 || ((v >> 5) & 3) == 2;
}

// A kind without a name of its own is still reported, as "objeto", so it blocks the copy like the
// others.
QString tipoDeDependente(int tipo) {
    switch (tipo) {
        case 1:
            return QStringLiteral("view");
        case 2:
            return QStringLiteral("trigger");
        case 3:
            return QStringLiteral("coluna calculada");
        case 5:
            return QStringLiteral("procedure");
        case 15:
            return QStringLiteral("função");
        case 18:
        case 19:
            return QStringLiteral("package");
        default:
            return QStringLiteral("objeto");
    }
}

// Every row of `sql` with :T and :F bound, the columns joined by "|". In the work.
QStringList ler(ib::Query& q, const QString& sql, const QString& tabela, const QString& campo) {
    // Closing first lets the callers run several selects one after another on the same query
    // object.
    q.close();
    q.setParamCheck(true);
    q.setSql(sql);
    q.paramByName(QStringLiteral("T")).setValue(tabela);
    // Some callers' statements filter by table alone; the column is bound only where :F occurs.
    if (sql.contains(QLatin1String(":F"))) q.paramByName(QStringLiteral("F")).setValue(campo);
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next()) {
        QStringList c;
        // Null becomes an empty part so that positions hold: an index without a constraint gives
        // "IDX||", which splits into three parts with the last two empty. Trimming removes the
        // blanks that pad catalogue names, which would spoil later comparisons.
        for (int i = 0; i < q.fieldCount(); ++i)
            c << (q.isNull(i) ? QString() : q.asString(i).trimmed());
        linhas << c.join(u'|');
    }
    q.close();
    return linhas;
}

}  // namespace

// An empty result is what allows SBCriarClick to drop the column, so anything new that the copy
// would lose has to be added here. The entries are shown to the user as they stand, joined by
// commas.
QStringList TFAlteraCampo::Impedimentos(const QString& tabela, const QString& campo) {
    ib::Database& banco = Servico<ServicoConexao>::obter().Banco();
    ib::Transaction& transacao = Servico<ServicoConexao>::obter().Transacao();
    QStringList itens;
    // The work fills itens by reference, so the list may be read only after NoTrabalhador has
    // returned.
    NoTrabalhador([&] {
        transacao.ensureStarted();
        ib::Query q(&banco, &transacao);
        // Objects that read the column (a CHECK is its constraint's name).
        for (const QString& l :
             ler(q,
                 QStringLiteral(
                     "SELECT DISTINCT D.RDB$DEPENDENT_NAME, D.RDB$DEPENDENT_TYPE, "
                     "CC.RDB$CONSTRAINT_NAME FROM RDB$DEPENDENCIES D LEFT JOIN "
                     "RDB$CHECK_CONSTRAINTS CC ON CC.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME "
                     "WHERE D.RDB$DEPENDED_ON_NAME = :T AND D.RDB$FIELD_NAME = :F AND "
                     "D.RDB$DEPENDED_ON_TYPE = 0"),
                 tabela, campo)) {
            const QStringList c = l.split(u'|');
            const QString item = !c.value(2).isEmpty()
                                     ? c.value(2) + QStringLiteral(" (CHECK)")
                                     : c.value(0) + QStringLiteral(" (") +
                                           tipoDeDependente(c.value(1).toInt()) + QLatin1Char(')');
            // One constraint can turn up through more than one trigger, and with the same text it
            // is listed once.
            if (!itens.contains(item)) itens << item;
        }
        // Keys and indexes over it.
        for (const QString& l :
             ler(q,
                 QStringLiteral(
                     "SELECT I.RDB$INDEX_NAME, RC.RDB$CONSTRAINT_NAME, RC.RDB$CONSTRAINT_TYPE "
                     "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                     "I.RDB$INDEX_NAME LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON "
                     "RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = :T "
                     "AND S.RDB$FIELD_NAME = :F ORDER BY 1"),
                 tabela, campo)) {
            // The join is on index segments, so a composite key or index counts as soon as the
            // column is one of its parts. If the index belongs to a constraint, the constraint's
            // name is shown; a type other than PRIMARY KEY or UNIQUE is taken as a foreign key.
            const QStringList c = l.split(u'|');
            const QString tipo = c.value(2);
            if (c.value(1).isEmpty())
                itens << c.value(0) + QStringLiteral(" (índice)");
            else
                itens << c.value(1) + (tipo == QLatin1String("PRIMARY KEY")
                                           ? QStringLiteral(" (chave primária)")
                                       : tipo == QLatin1String("UNIQUE")
                                           ? QStringLiteral(" (chave única)")
                                           : QStringLiteral(" (chave estrangeira)"));
        }
        // An UPDATE of every row would fire them.
        for (const QString& l :
             ler(q,
                 QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE FROM RDB$TRIGGERS "
                                "WHERE RDB$RELATION_NAME = :T AND "
                                "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND "
                                "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
                 tabela, campo)) {
            // The select leaves out inactive and system triggers; the action is decoded here. A
            // trigger that also reads the column appears twice, as "(trigger)" and as "(trigger de
            // UPDATE)", because the two texts differ.
            const QStringList c = l.split(u'|');
            const QString item = c.value(0) + QStringLiteral(" (trigger de UPDATE)");
            if (disparaNoUpdate(c.value(1).toLongLong()) && !itens.contains(item)) itens << item;
        }
        // What the column itself carries and a new column would not.
        const QStringList proprios =
            ler(q,
                QStringLiteral("SELECT COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                               "IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS "
                               "NULL, 0, 1), F.RDB$COMPUTED_BLR IS NOT NULL "
                               "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                               "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
                               "RF.RDB$RELATION_NAME = :T AND RF.RDB$FIELD_NAME = :F"),
                tabela, campo);
        // The flags come from the column or else from its domain, so a NOT NULL or default set on
        // the domain counts as well. If the column has no row, value() gives empty texts and none
        // of the three tests adds an entry.
        const QStringList c = proprios.value(0).split(u'|');
        if (c.value(0) == QLatin1String("1")) itens << QStringLiteral("NOT NULL");
        if (c.value(1) == QLatin1String("1")) itens << QStringLiteral("valor padrão (DEFAULT)");
        // The third value is a boolean expression, and its text is accepted either as "true" in
        // any case or as "1".
        if (c.value(2).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            c.value(2) == QLatin1String("1"))
            itens << QStringLiteral("COMPUTED BY");
    });
    return itens;
}

// Matches by name only: VALOR_ALT counts, SALT does not, and a user's own column ending in _ALT
// counts too. The field name passed to ler is empty because this select has no :F.
QStringList TFAlteraCampo::ColunasDeCopia(const QString& tabela) {
    ib::Database& banco = Servico<ServicoConexao>::obter().Banco();
    ib::Transaction& transacao = Servico<ServicoConexao>::obter().Transacao();
    QStringList colunas;
    NoTrabalhador([&] {
        transacao.ensureStarted();
        ib::Query q(&banco, &transacao);
        for (const QString& l :
             ler(q,
                 QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                "RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"),
                 tabela, QString()))
            if (l.endsWith(QLatin1String("_ALT"))) colunas << l;
    });
    return colunas;
}

void TFAlteraCampo::SBCriarClick() {
    const QString tabela = windowTitle().trimmed();
    const QString t = ib::quoteIdentifier(tabela);
    const QString campo = Campo.trimmed();
    const QString f = ib::quoteIdentifier(campo);
    // The bare name is for comparing with the catalogue and for messages, the quoted one for
    // statements. For VALOR the backup column is VALOR_ALT.
    const QString nomeCopia = campo + QStringLiteral("_ALT");
    const QString copia = ib::quoteIdentifier(nomeCopia);
    const QString antigo = EDTipo->text().trimmed();
    const QString novo = CBTipoCampo->currentText().trimmed();
    // Cleared before the tests, so a refused attempt leaves no script of an earlier change behind.
    Script.clear();
    ServicoConexao& w = Servico<ServicoConexao>::obter();

    // A type the server would refuse must not get as far as dropping the column.
    QString motivo;
    if (!tipoAceito(novo, motivo)) {
        platform::dialogos().erro(motivo);
        return;
    }
    // A backup column left by a change that stopped half way may hold the
    // only copy of the values: nothing is done over it.
    const QStringList sobras = ColunasDeCopia(tabela);
    if (sobras.contains(nomeCopia)) {
        const QString texto =
            QStringLiteral(
                "A coluna %1 já existe em %2: ficou de uma alteração de tipo "
                "interrompida e pode guardar os valores originais de %3. Confira-a "
                "e remova-a antes de alterar o tipo. Nada foi alterado.")
                .arg(nomeCopia, tabela, campo);
        w.AcrescentarMensagem(texto);
        platform::dialogos().erro(texto);
        return;
    }

    // The server's own conversion keeps the values, the constraints, the
    // indexes and the dependants, and fires no trigger.
    const QString direto = QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER ") + f +
                           QStringLiteral(" TYPE ") + novo;
    if (EnviarComandos({direto, QStringLiteral("COMMIT")})) {
        // The server converted the column in place, so the script is this one statement and the
        // backup column is never made.
        Script = QLatin1Char('%') + direto + QLatin1Char('\r') + kHifens;
        terminar(tabela, sobras);
        return;
    }
    // The server's words, up to the statement the list repeats after them.
    QStringList palavras;
    // Read straight after the refusal, before other messages are added to the list. The
    // indentation that marks the end is tested before trimming removes it. Lines "a" and "b"
    // followed by one starting with "SQL status" give "a - b".
    for (const QString& l : w.Mensagens()) {
        if (l.startsWith(QString(19, QLatin1Char(' '))) ||
            l.startsWith(QLatin1String("SQL status")))
            break;
        palavras << l.trimmed();
    }
    const QString recusa = palavras.join(QStringLiteral(" - "));

    // The copy through a backup column drops the column: whatever stands on
    // it would be lost, and its updates would fire the table's triggers.
    const QStringList impedimentos = Impedimentos(tabela, campo);
    if (!impedimentos.isEmpty()) {
        // The five values are given to a single arg call, which replaces them in one pass; a "%1"
        // inside the server's text or a name is then not taken for a placeholder.
        const QString texto =
            QStringLiteral(
                "O servidor não converte %1 de %2 para %3 (%4), e a cópia por uma "
                "coluna de reserva perderia o que a coluna tem. A coluna é usada por: "
                "%5. Nada foi alterado.")
                .arg(campo, antigo, novo, recusa, impedimentos.join(QStringLiteral(", ")));
        w.AcrescentarMensagem(texto);
        platform::dialogos().erro(texto);
        return;
    }

    // For VALOR from INTEGER to VARCHAR(20): add VALOR_ALT INTEGER, fill it, drop VALOR, add VALOR
    // as VARCHAR(20), fill it from VALOR_ALT, drop VALOR_ALT. The order is what keeps the values:
    // at each moment at least one committed column holds them. The new column ends up last in the
    // table, since ADD appends it.
    const QString passos[6] = {
        QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + copia + QLatin1Char(' ') +
            antigo,
        QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + copia + QStringLiteral(" = ") + f,
        QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP ") + f,
        QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + f + QLatin1Char(' ') + novo,
        QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + f + QStringLiteral(" = ") + copia,
        QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP ") + copia,
    };
    // Where the values are when the change stops at the given step (a refused
    // step is undone whole).
    const QString ondeEstao[6] = {campo, campo, campo, nomeCopia, nomeCopia, campo};

    for (int i = 0; i < 6; ++i) {
        // Added before sending, so the script of an interrupted change ends with the step that
        // failed.
        Script += QLatin1Char('%') + passos[i] + QLatin1Char('\r') + kHifens;
        // Each step is committed before the next: the server does not see a new
        // column in the transaction that added it.
        if (EnviarComandos({passos[i], QStringLiteral("COMMIT")})) continue;
        w.AcrescentarMensagem(QStringLiteral("Alteração do campo interrompida no passo %1: %2")
                                  .arg(i + 1)
                                  .arg(passos[i]));
        w.AcrescentarMensagem(QStringLiteral("Os valores do campo estão em ") + ondeEstao[i] +
                              QLatin1Char('.'));
        if (i >= 3)
            w.AcrescentarMensagem(
                QStringLiteral("A coluna %1 ficou na tabela com os valores; %2 tem o tipo novo.")
                    .arg(nomeCopia, campo));
        break;
    }
    // Runs after an interrupted change as well: the steps already committed have altered the
    // table, and the open windows must show it.
    terminar(tabela, sobras);
}

// Closing work shared by the direct change and the copy. sobras is the list read before the change
// and cannot hold this column's own backup, since that would have ended the attempt; it names
// other columns' leftovers.
void TFAlteraCampo::terminar(const QString& tabela, const QStringList& sobras) {
    ServicoConexao& w = Servico<ServicoConexao>::obter();
    if (!sobras.isEmpty())
        w.AcrescentarMensagem(
            QStringLiteral("Colunas de reserva deixadas por alterações anteriores em %1: %2.")
                .arg(tabela, sobras.join(QStringLiteral(", "))));
    EnviarSQL(QStringLiteral("AT_OBJ"));
    // The table windows of the table show their definition as it is now. They
    // are picked first: a rebuild reads on the worker, and the wait window it
    // shows and takes down again would be a dangling entry of a list walked
    // meanwhile.
    QList<QPointer<TFVTabela>> abertas;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* vt = qobject_cast<TFVTabela*>(janela))
            if (vt->isVisible() && vt->IBTabela.tableName.trimmed() == tabela) abertas << vt;
    for (const QPointer<TFVTabela>& vt : abertas)
        if (vt) vt->Reconstruir();
    salvarScript();
}

// "script" becomes "script.txt", while "script.sql" stays as chosen.
QString TFAlteraCampo::ArquivoDoScript(const QString& escolhido) {
    return escolhido.contains(QLatin1Char('.')) ? escolhido : escolhido + QStringLiteral(".txt");
}

void TFAlteraCampo::salvarScript() {
    const QString escolhido = platform::dialogos().escolherArquivoParaSalvar(SaveDialog);
    // An empty name means that no file was chosen. Script keeps its text, and the change in the
    // database stands either way.
    if (escolhido.isEmpty()) return;
    const QString caminho = ArquivoDoScript(escolhido);
    QString erro;
    if (!platform::gravarArquivo(caminho, (Script + QStringLiteral("\r\n")).toUtf8(),
                                 platform::AcessoArquivo::Padrao, &erro)) {
        platform::dialogos().erro(erro);
        return;
    }
    // Reached only when the write succeeded, so a missing or half-written file is not opened.
    platform::abrirArquivo(caminho);
}

void TFAlteraCampo::SBCancelarClick() {
    reject();
}
