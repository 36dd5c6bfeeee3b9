/*
 * The window of one table: its rows in an editable grid, and its columns, script, indexes and
 * triggers on further pages. It holds its own transaction on the shared connection, and the table
 * and the catalogue query both work inside it; while the window stays open, a commit or rollback
 * is therefore followed by reopening the table, through reabrirTabela. The first show reads rows
 * and script on a worker, then mostrarScript fills the pages, even from a partial read.
 * IBTabela.tableName has to be set before that show. Signals of the main window ask for unsaved
 * work, end the transaction and close the window with the connection.
 */
#include "catalogue/VTabela.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/ArvoreObjetos.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/Objetos.h"
#include "catalogue/ScriptTabela.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/CursorDeEspera.h"
#include "platform/Dialogos.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoConstrutores.h"
#include "workspace/ServicoExportacao.h"
#include "workspace/Trabalho.h"

namespace {

QFont courier() {
    QFont f(QStringLiteral("Courier New"));
    // Lets Qt pick another fixed-width font where Courier New is not installed, so the script's
    // columns still line up.
    f.setStyleHint(QFont::Monospace);
    return f;
}

// A string grid: row 0 is the fixed row that holds the headers.
QTableWidget* grade(QWidget* pai, const QString& nome, std::initializer_list<int> larguras) {
    // The number of widths sets the number of columns. The grid starts with the header row alone;
    // data rows are appended from row 1 on, and cutting the grid back to one row empties it.
    auto* g = new QTableWidget(1, static_cast<int>(larguras.size()), pai);
    g->setObjectName(nome);
    g->setFont(courier());
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int i = 0;
    for (int l : larguras) g->setColumnWidth(i++, l);
    return g;
}

void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool fixa = false) {
    auto* item = new QTableWidgetItem(texto);
    if (fixa) {
        // Enabled without the selectable flag: a header cell cannot become part of a selection.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(QApplication::palette().button());
    }
    g->setItem(linha, coluna, item);
}

using platform::protegido;

// A command whose connection turns out to be gone puts the main window in the
// disconnected state (which closes this window) instead of showing the
// client library's text alone.
template <class F>
void protegidoNaConexao(F&& comando) {
    protegido([&] {
        try {
            comando();
        } catch (const ib::Error& e) {
            // Other errors, and a lost connection when there is no main window, go on to the
            // enclosing protegido.
            if (!e.isConnectionLost() || !FPrincipal()) throw;
            FPrincipal()->ConexaoPerdida(e.message());
        }
    });
}

}  // namespace

// The table and the query are built from IBTransacao's database and address, so IBTransacao has to
// be declared before both in the class. Nothing is read from the server for the table here; that
// waits for the first show.
TFVTabela::TFVTabela(QWidget* parent)
    : QWidget(parent, Qt::Window),
      IBTransacao(&Servico<ServicoConexao>::obter().Banco()),
      IBTabela(IBTransacao.database(), &IBTransacao),
      Qry(IBTransacao.database(), &IBTransacao) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NomeUnicoDeJanela(QStringLiteral("FVTabela")));
    setWindowTitle(QStringLiteral("Tabela"));
    resize(828, 541);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(2, 2, 2, 2);
    auto* ferramentas = new QHBoxLayout();
    // Created without a parent; criarPaginas puts it into the data page's layout, which adopts it.
    GridDados = new QTableView();
    GridDados->setObjectName(QStringLiteral("GridDados"));
    DSTabela = new ModeloTabela(&IBTabela, true, this);
    GridDados->setModel(DSTabela);
    GridDados->verticalHeader()->setDefaultSectionSize(20);
    DBNavigator1 = new NavegadorDados(DSTabela, GridDados, this);
    ferramentas->addWidget(DBNavigator1);
    const auto botao = [this](const char* nome, const char* dica, QStyle::StandardPixmap icone) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromLatin1(dica));
        b->setIcon(style()->standardIcon(icone));
        b->setAutoRaise(true);
        return b;
    };
    SBCommit = botao("SBCommit", "Commit", QStyle::SP_DialogApplyButton);
    SBRolback = botao("SBRolback", "Rolback", QStyle::SP_DialogCancelButton);
    SBCriar = botao("SBCriar", "Commit", QStyle::SP_FileDialogNewFolder);
    ferramentas->addSpacing(8);
    ferramentas->addWidget(SBCommit);
    ferramentas->addWidget(SBRolback);
    ferramentas->addWidget(SBCriar);
    ferramentas->addStretch(1);
    raiz->addLayout(ferramentas);
    criarPaginas();
    raiz->addWidget(PageControl1, 1);
    // The connections use widgets made both above and in criarPaginas, so this comes after them.
    ligar();

    // FormCreate: the data page first, nothing built yet.
    PageControl1->setCurrentIndex(0);
    // The first tab added is already the current one, so no page change is signalled and the
    // buttons need this first update.
    AtualizarBotoes();
}

// The pages: "Dados" (the grid and the memo panel), "Estrutura", "SQL",
// "Indices" and "Triggers".
void TFVTabela::criarPaginas() {
    // The order in which the tabs are added is part of the logic: 0 is the data, 1 the structure,
    // 2 the SQL, 3 the indexes and 4 the triggers. FormShow, AtualizarBotoes and SBCriarClick test
    // or select pages by these numbers, so a new page in between means changing them too.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* dados = new QWidget();
    auto* linhaDados = new QHBoxLayout(dados);
    linhaDados->setContentsMargins(0, 0, 0, 0);
    linhaDados->addWidget(GridDados, 1);
    Panel2 = new QWidget(dados);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* painelMemo = new QVBoxLayout(Panel2);
    painelMemo->setContentsMargins(0, 0, 0, 0);
    DBMemo1 = new QPlainTextEdit(Panel2);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    BitBtn1 = new QPushButton(QStringLiteral("Ok"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    painelMemo->addWidget(DBMemo1, 1);
    painelMemo->addWidget(BitBtn1);
    Panel2->setFixedWidth(260);
    // Stays hidden until GridDadosCellClick meets a BLOB column.
    Panel2->hide();
    linhaDados->addWidget(Panel2);
    GridDados->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupGrade = new QMenu(this);
    Criarplanilha1 = PopupGrade->addAction(QStringLiteral("Criar planilha"));
    PageControl1->addTab(dados, QStringLiteral("Dados"));

    SGEstrutura = grade(this, QStringLiteral("SGEstrutura"), {146, 135, 115});
    PageControl1->addTab(SGEstrutura, QStringLiteral("Estrutura"));
    RSQL = new QTextEdit(this);
    RSQL->setObjectName(QStringLiteral("RSQL"));
    RSQL->setReadOnly(true);
    RSQL->setAcceptRichText(false);
    RSQL->setFont(courier());
    RSQL->setLineWrapMode(QTextEdit::NoWrap);
    PageControl1->addTab(RSQL, QStringLiteral("SQL"));
    SGridIndices = grade(this, QStringLiteral("SGridIndices"), {260, 386, 77});
    PageControl1->addTab(SGridIndices, QStringLiteral("Indices"));
    auto* paginaTriggers = new QWidget();
    auto* colunaTriggers = new QVBoxLayout(paginaTriggers);
    colunaTriggers->setContentsMargins(0, 0, 0, 0);
    TVTriggers = new QTreeWidget(paginaTriggers);
    TVTriggers->setObjectName(QStringLiteral("TVTriggers"));
    TVTriggers->setHeaderHidden(true);
    TVTriggers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVTriggers->setFixedHeight(145);
    RETrigger = new QTextEdit(paginaTriggers);
    RETrigger->setObjectName(QStringLiteral("RETrigger"));
    RETrigger->setReadOnly(true);
    RETrigger->setAcceptRichText(false);
    RETrigger->setFont(courier());
    RETrigger->setLineWrapMode(QTextEdit::NoWrap);
    colunaTriggers->addWidget(TVTriggers);
    colunaTriggers->addWidget(RETrigger, 1);
    PageControl1->addTab(paginaTriggers, QStringLiteral("Triggers"));
}

void TFVTabela::ligar() {
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // With the memo panel open, a change in the data also reloads the memo, so that it follows the
    // current record in the column last opened.
    connect(DSTabela, &ModeloTabela::dadosMudaram, this, [this] {
        AtualizarBotoes();
        if (Panel2->isVisible() && colunaMemo_ >= 0) GridDadosCellClick(colunaMemo_);
    });
    connect(SBCommit, &QToolButton::clicked, this,
            [this] { protegidoNaConexao([this] { SBCommitClick(); }); });
    connect(SBRolback, &QToolButton::clicked, this,
            [this] { protegidoNaConexao([this] { SBRolbackClick(); }); });
    // The window lives on the main connection: it asks with the main window
    // before a disconnect, and goes when the connection closes.
    TFPrincipal* principal = FPrincipal();
    // The flag is shared by the receivers of the signal: once one of them has set it, this window
    // keeps it and spares itself the query.
    connect(principal, &TFPrincipal::verificandoAlteracoes, this, [this](bool& pendentes) {
        if (!pendentes) pendentes = AlteracoesPendentes();
    });
    connect(principal, &TFPrincipal::encerrandoTransacoes, this,
            [this](FimDasTransacoes& fim) { encerrarTransacao(fim); });
    connect(principal, &TFPrincipal::desconectando, this, [this] { fecharComAConexao(); });
    connect(SBCriar, &QToolButton::clicked, this,
            [this] { protegido([this] { SBCriarClick(); }); });
    connect(TVTriggers, &QTreeWidget::currentItemChanged, this,
            [this] { protegido([this] { TVTriggersChange(); }); });
    // Just the column is passed on; the row is taken from the table's current record.
    connect(GridDados, &QTableView::clicked, this, [this](const QModelIndex& i) {
        protegido([this, i] { GridDadosCellClick(i.column()); });
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        // Text put in by GridDadosCellClick is not an edit and must not be written back to the
        // field. Without a chosen column, an open table and a current record there is nowhere to
        // write.
        if (carregandoMemo_ || colunaMemo_ < 0 || !IBTabela.active() || IBTabela.recNo() < 0)
            return;
        protegido([this] {
            IBTabela.setValue(colunaMemo_, DBMemo1->toPlainText());
            // The record number serves as the model's row; the whole row is announced as changed
            // so that the grid repaints it.
            DSTabela->dataChanged(DSTabela->index(IBTabela.recNo(), 0),
                                  DSTabela->index(IBTabela.recNo(), DSTabela->columnCount() - 1));
            AtualizarBotoes();
        });
    });
    // The position arrives in the viewport's coordinates, so it is mapped from the viewport and
    // not from the grid itself.
    connect(GridDados, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupGrade->popup(GridDados->viewport()->mapToGlobal(p)); });
    connect(Criarplanilha1, &QAction::triggered, this,
            [this] { protegido([this] { Criarplanilha1Click(); }); });
}

TFVTabela::~TFVTabela() {
    // Without a connection there is nothing to end; the handles go with it.
    try {
        // closeEvent commits on the ordinary way out, so this ends what is still open then, such
        // as after a failed commit or when the window is destroyed without being closed. An
        // exception leaving a destructor would end the program, hence the catch.
        if (IBTransacao.inTransaction()) IBTransacao.rollback();
    } catch (...) {
    }
}

void TFVTabela::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    FormShow();
}

// Show events can repeat, and construida_ keeps the later ones from reading everything again. When
// a trigger name was given, the triggers page comes to the front even if no node carries that
// name.
void TFVTabela::FormShow() {
    if (!construida_) construir();
    const QString foco = TriggerEmFoco.trimmed();
    if (foco.isEmpty()) return;
    PageControl1->setCurrentIndex(4);
    for (int i = 0; i < TVTriggers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* no = TVTriggers->topLevelItem(i);
        if (NomeDoNo(no) == foco) {
            TVTriggers->setFocus();
            // Changing the current item also runs TVTriggersChange, which loads the source of the
            // trigger.
            TVTriggers->setCurrentItem(no);
            break;
        }
    }
}

// Reads everything again, rows included. construir commits the running transaction on the way, so
// rows already posted are saved by this.
void TFVTabela::Reconstruir() {
    construida_ = false;
    FormShow();
}

// `antes` does the work that has to happen before the table is opened again, such as ending the
// transaction; it may be empty. If it or the open throws, the buttons are not updated here, which
// is why construir does so in its own handlers.
void TFVTabela::reabrirTabela(const std::function<void()>& antes) {
    // Ending the transaction closes the table: both happen inside the model's reset.
    DSTabela->recarregar([&] {
        if (antes) antes();
        IBTabela.open();
    });
    AtualizarBotoes();
}

void TFVTabela::construir() {
    TObjetos obj(IBTransacao.database(), &IBTransacao);
    RSQL->clear();
    RETrigger->clear();
    TVTriggers->clear();
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    EsperaDoTrabalho espera;
    const Cancelamento cancelamento = CancelamentoDoBanco(*IBTransacao.database());

    // Declared outside the try so that the handlers can still show the part that was read.
    ScriptTabela script;
    try {
        // The rows and the table's script are read on the worker, "Cancelar" stops
        // them; the window shows what was read.
        reabrirTabela([&] {
            // Drops the data rows of an earlier build and keeps the header row. mostrarScript
            // appends, so without this a rebuild would list the columns and indexes twice.
            SGEstrutura->setRowCount(1);
            SGridIndices->setRowCount(1);
            ExecutarTrabalho(
                [&] {
                    // Whatever state the transaction was in, it ends with a commit and a new one
                    // begins. The new one also sees what others committed in the meantime, such as
                    // a column or an index just created.
                    if (!IBTransacao.inTransaction()) IBTransacao.start();
                    IBTransacao.commit();
                    IBTransacao.start();
                    IBTabela.open();
                },
                cancelamento);
        });
        // Runs after the rows because it reads through the transaction started above. The script
        // is filled as the reading goes, so a cancelled or failed read still leaves its finished
        // parts.
        ExecutarTrabalho([&] { LerScriptTabela(obj, Qry, IBTabela.tableName, script); },
                         cancelamento);
    } catch (const TrabalhoCancelado&) {
        // Read again the next time the window is shown.
        AtualizarBotoes();
        mostrarScript(script);
        return;
    } catch (...) {
        // Whatever fails on the way, the tabs keep what was read so far.
        AtualizarBotoes();
        mostrarScript(script);
        throw;
    }
    mostrarScript(script);
    // Reached after a complete read alone; a cancelled or failed one leaves the flag false.
    construida_ = true;
}

// Expects the grids cut to their header row and the trigger tree empty, as construir leaves them.
// The script may be unfinished: the header texts appear only if its reading got that far, and an
// empty list adds no rows.
void TFVTabela::mostrarScript(const ScriptTabela& script) {
    if (!script.secoes.empty()) {
        celula(SGEstrutura, 0, 0, QStringLiteral("Campo"), true);
        celula(SGEstrutura, 0, 1, QStringLiteral("Tipo"), true);
        celula(SGEstrutura, 0, 2, QStringLiteral("Nulo"), true);
    }
    for (const ColunaTabela& c : script.colunas) {
        // The old row count is the index of the new row: with the header alone it is 1, and the
        // grid grows to 2.
        const int linha = SGEstrutura->rowCount();
        SGEstrutura->setRowCount(linha + 1);
        celula(SGEstrutura, linha, 0, c.nome);
        celula(SGEstrutura, linha, 1, c.tipo.trimmed());
        // The column's heading is "Nulo", so a mandatory field answers no.
        celula(SGEstrutura, linha, 2,
               c.obrigatorio ? QStringLiteral("NÃO") : QStringLiteral("SIM"));
    }
    if (script.indicesListados) {
        celula(SGridIndices, 0, 0, QStringLiteral("Indice"), true);
        celula(SGridIndices, 0, 1, QStringLiteral("Campos"), true);
        celula(SGridIndices, 0, 2, QStringLiteral("Unico"), true);
    }
    for (const IndiceTabela& i : script.indices) {
        const int linha = SGridIndices->rowCount();
        SGridIndices->setRowCount(linha + 1);
        celula(SGridIndices, linha, 0, i.nome);
        celula(SGridIndices, linha, 1, i.campos.join(QLatin1Char(',')));
        celula(SGridIndices, linha, 2, i.unico ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
    }
    // The label reads like "TRG_A -( BEFORE INSERT )", while the bare name is handed over
    // separately; lookups go through NomeDoNo and not through the label.
    for (const TriggerTabela& t : script.triggers)
        TVTriggers->addTopLevelItem(
            NovoNo(t.nome + QStringLiteral(" -( ") + t.evento + QStringLiteral(" )"),
                   t.ativa ? 7 : 11, t.nome, script.tabela));
    RSQL->setPlainText(script.linhas().join(QLatin1Char('\n')));
}

void TFVTabela::PageControl1Change() {
    AtualizarBotoes();
}

void TFVTabela::AtualizarBotoes() {
    const int pagina = PageControl1->currentIndex();
    DBNavigator1->setEnabled(pagina == 0);
    DBNavigator1->atualizar();
    // The navigator was enabled or disabled just above according to the page, so its state stands
    // for "the data page is in front". Commit and rollback need that and a running transaction.
    const bool transacao = IBTransacao.inTransaction() && DBNavigator1->isEnabled();
    SBCommit->setEnabled(transacao);
    SBRolback->setEnabled(transacao);
    SBCriar->setEnabled(pagina == 1 || pagina == 3 || pagina == 4);
}

void TFVTabela::TVTriggersChange() {
    // Clearing first leaves the box empty when no trigger is current or when reading the source
    // fails.
    RETrigger->clear();
    QTreeWidgetItem* no = TVTriggers->currentItem();
    if (!no) return;
    TObjetos obj(IBTransacao.database(), &IBTransacao);
    // The source is asked from the catalogue at each change of node, not taken from the script
    // read by construir.
    RETrigger->setPlainText(obj.FonteTrigger(NomeDoNo(no), IBTabela.tableName.trimmed()));
}

void TFVTabela::SBCommitClick() {
    // A row still in edit goes with the commit: that is what the user asked for.
    if (IBTabela.state() == ib::Table::State::Edit || IBTabela.state() == ib::Table::State::Insert)
        IBTabela.post();
    // A post that fails throws before this point, so nothing is committed and the table stays open
    // with the row. The commit runs inside the model's reset because it closes the rows the grid
    // is showing.
    reabrirTabela([this] {
        if (IBTransacao.inTransaction()) IBTransacao.commit();
    });
}

void TFVTabela::SBRolbackClick() {
    reabrirTabela([this] {
        // The row in edit is given up first, then the posted changes are undone with the
        // transaction.
        IBTabela.cancel();
        if (IBTransacao.inTransaction()) IBTransacao.rollback();
    });
}

void TFVTabela::SBCriarClick() {
    const QString t = IBTabela.tableName.trimmed();
    bool mudou = false;
    if (PageControl1->currentIndex() == 1)
        mudou = Servico<ServicoConstrutores>::obter().NovoCampo(this, t);
    if (PageControl1->currentIndex() == 3)
        mudou = Servico<ServicoConstrutores>::obter().NovoIndice(this, t);
    // A builder that reports no change costs no new read. After a change the structure, the script
    // and the rows are all read again.
    if (mudou) Reconstruir();
}

// Called for a click and, while the panel is open, for each change in the data. A negative record
// number means there is no current record to show.
void TFVTabela::GridDadosCellClick(int coluna) {
    if (!IBTabela.active() || IBTabela.recNo() < 0 || coluna < 0 || coluna >= IBTabela.fieldCount())
        return;
    // Any other column leaves the panel as it is, still tied to the BLOB column opened last.
    if (!IBTabela.fieldInfo(coluna).isBlob()) return;
    colunaMemo_ = coluna;
    // Tells the memo's textChanged handler that the text comes from the field. The guard below
    // resets the flag on each way out, an exception included; otherwise later typing would be
    // ignored.
    carregandoMemo_ = true;
    struct Fim {
        bool* flag;
        ~Fim() { *flag = false; }
    } fim{&carregandoMemo_};
    const QString texto = IBTabela.isNull(IBTabela.recNo(), coluna)
                              ? QString()
                              : IBTabela.asString(IBTabela.recNo(), coluna);
    // Setting the text moves the cursor to the start and drops the undo history, so a refresh that
    // finds the same text, as while the user types, leaves the memo alone.
    if (DBMemo1->toPlainText() != texto) DBMemo1->setPlainText(texto);
    Panel2->show();
}

void TFVTabela::BitBtn1Click() {
    // Nothing needs saving here: each change of the text already went into the field. The row
    // itself still waits for a post.
    Panel2->hide();
}

void TFVTabela::Criarplanilha1Click() {
    Servico<ServicoExportacao>::obter().PlanilhaDaTabela(IBTabela);
}

// Tells whether closing the transaction now could lose work: a row still in edit counts, and so do
// rows the transaction has already written. A transaction that merely read answers false.
bool TFVTabela::AlteracoesPendentes() {
    if (IBTabela.state() == ib::Table::State::Edit || IBTabela.state() == ib::Table::State::Insert)
        return true;
    if (!IBTransacao.inTransaction()) return false;
    ib::Database* banco = IBTransacao.database();
    try {
        // This query runs inside the window's own transaction, so the number it returns is the one
        // to look up in the monitoring tables.
        ib::Query id(banco, &IBTransacao);
        id.setSql(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
        id.open();
        const qlonglong transacao = id.value(0).toLongLong();
        // Read in a transaction of its own: the monitoring tables keep, for the
        // rest of a transaction, what they showed at its first look.
        ib::Transaction leitura(banco);
        leitura.params = QStringList{QStringLiteral("read_committed"),
                                     QStringLiteral("rec_version"), QStringLiteral("read")};
        ib::Query q(banco, &leitura);
        // Two inserts and one update add up to 3 and count as pending. SUM over no rows is NULL,
        // which COALESCE turns into 0.
        q.setSql(QStringLiteral(
                     "SELECT COALESCE(SUM(R.MON$RECORD_INSERTS + R.MON$RECORD_UPDATES + "
                     "R.MON$RECORD_DELETES), 0) FROM MON$TRANSACTIONS T JOIN MON$RECORD_STATS R "
                     "ON R.MON$STAT_ID = T.MON$STAT_ID WHERE T.MON$TRANSACTION_ID = %1")
                     .arg(transacao));
        q.open();
        const bool escreveu = q.value(0).toLongLong() > 0;
        leitura.commit();
        return escreveu;
    } catch (const ib::Error& e) {
        // Without a connection nothing can be saved any more. A server without
        // monitoring tables cannot say: the transaction may hold anything.
        return !e.isConnectionLost();
    }
}

void TFVTabela::encerrarTransacao(FimDasTransacoes& fim) {
    // A transaction without changes is left open here; fecharComAConexao rolls it back later.
    if (!AlteracoesPendentes()) return;
    try {
        if (fim.confirmar)
            SBCommitClick();
        else
            SBRolbackClick();
    } catch (const ib::Error& e) {
        // Failures are gathered in `fim` instead of thrown, each with the window's title in front,
        // so whoever sent the signal can tell which table failed. The lost-connection flag is set
        // here and not cleared, which keeps what another receiver reported.
        if (e.isConnectionLost()) fim.conexaoPerdida = true;
        fim.falhas << windowTitle() + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        fim.falhas << windowTitle() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
}

void TFVTabela::fecharComAConexao() {
    // Set before close(), so that closeEvent neither asks nor commits. Changes that
    // encerrarTransacao has not committed by now are rolled back.
    fechandoComAConexao_ = true;
    try {
        IBTabela.cancel();
        if (IBTransacao.inTransaction()) IBTransacao.rollback();
    } catch (...) {
        // A connection that is gone takes the transaction with it.
    }
    close();
}

void TFVTabela::closeEvent(QCloseEvent* evento) {
    if (fechandoComAConexao_) {
        try {
            RemoverJanela(this);
        } catch (...) {
        }
        evento->accept();
        return;
    }
    // The question is for a row not yet posted. Posted changes raise none and are committed below.
    if (IBTabela.state() == ib::Table::State::Edit ||
        IBTabela.state() == ib::Table::State::Insert) {
        if (!platform::dialogos().confirmar(
                QStringLiteral("Existe uma transação em andamento. Deseja realmente sair?"))) {
            // Refusing keeps the window open with the row still in edit.
            evento->ignore();
            return;
        }
        // Leaving drops the row that was never posted; what was posted is committed.
        IBTabela.cancel();
    }
    // Comes after the cancel above, so the commit holds posted rows alone.
    protegido([this] {
        if (IBTransacao.inTransaction()) IBTransacao.commit();
    });
    // A failure to take the window off the list must not keep it open, nor may an exception leave
    // a Qt event handler.
    try {
        RemoverJanela(this);
    } catch (...) {
    }
    evento->accept();
}
