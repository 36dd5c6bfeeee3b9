/*
 * Builds the validation and statistics pages and runs both services. On each page a grid shows the
 * options and a combo box laid over it edits them; Validate reads its choices from the grid,
 * Statistics straight from the combo. Both runs go through emServico, set every option on the
 * service, build the start parameters and then send output to a window the user may close at any
 * time. Validation also reads the server log before and after its run, and reports the new entries
 * that name the database.
 */
#include "admin/frmAdminToolU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/Administracao.h"
#include "admin/frmAdminToolComum.h"
#include "admin/frmLoginU.h"
#include "admin/frmUserInformationU.h"
#include "admin/frmVerboseU.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "platform/Aplicacao.h"
#include "platform/CursorDeEspera.h"
#include "platform/Dialogos.h"
#include "workspace/Principal.h"
#include "workspace/Trabalho.h"

using namespace consoleadmin;

void TfrmAdminTool::montarValidacao() {
    tsValidate = new QWidget;
    PageControl->addTab(tsValidate, QStringLiteral("Validação"));
    auto* l = new QVBoxLayout(tsValidate);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Banco de dados"), tsValidate));
    edtValidate = new QLineEdit(tsValidate);
    edtValidate->setObjectName(QStringLiteral("edtValidate"));
    linha->addWidget(edtValidate, 1);
    l->addLayout(linha);
    auto* separador = new QFrame(tsValidate);
    separador->setFrameShape(QFrame::HLine);
    l->addWidget(separador);
    l->addWidget(new QLabel(QStringLiteral("Opções"), tsValidate));
    // Made without a parent because the grid below needs its height first; once the grid exists,
    // its viewport becomes the parent.
    cbValidateOptions = editorDeOpcao(nullptr, "cbValidateOptions");
    // ValidateExecute reads these options by row number, so reordering the rows means changing the
    // indexes there too.
    sgValidateOptions = gradeDeOpcoes(tsValidate, "sgValidateOptions",
                                      {{"Validate Record Fragments", "False"},
                                       {"Read Only Validation", "False"},
                                       {"Ignore Checksum Errors", "False"}},
                                      cbValidateOptions->sizeHint().height());
    sgValidateOptions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgValidateOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cbValidateOptions->setParent(sgValidateOptions->viewport());
    pnlValidate =
        painelDeOpcao(sgValidateOptions->viewport(), QStringLiteral("Validate Record Fragments"));
    cbValidateOptions->addItems({QStringLiteral("True"), QStringLiteral("False")});
    // Index 1 is "False", the value all three rows start with.
    cbValidateOptions->setCurrentIndex(1);
    cbValidateOptions->installEventFilter(this);
    l->addWidget(sgValidateOptions, 1);
    btnValidate = new QPushButton(Validate->text(), tsValidate);
    btnValidate->setDefault(true);
    l->addWidget(btnValidate, 0, Qt::AlignRight);
    ligarBotao(btnValidate, Validate);
    connect(sgValidateOptions, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgValidateOptionsSelectCell(r, c); });
    // Pressing the cell that is already current does not emit currentCellChanged, so without this
    // second connection the editor could not be called back there.
    connect(sgValidateOptions, &QTableWidget::cellPressed, this,
            [this](int r, int c) { sgValidateOptionsSelectCell(r, c); });
}

void TfrmAdminTool::montarEstatisticas() {
    tsStatistics = new QWidget;
    PageControl->addTab(tsStatistics, QStringLiteral("Estatisticas"));
    auto* l = new QVBoxLayout(tsStatistics);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Banco de dados"), tsStatistics));
    edtStatistics = new QLineEdit(tsStatistics);
    edtStatistics->setObjectName(QStringLiteral("edtStatistics"));
    linha->addWidget(edtStatistics, 1);
    l->addLayout(linha);
    auto* separador = new QFrame(tsStatistics);
    separador->setFrameShape(QFrame::HLine);
    l->addWidget(separador);
    l->addWidget(new QLabel(QStringLiteral("Opções"), tsStatistics));
    cbStats = new QComboBox;
    cbStats->setObjectName(QStringLiteral("cbStats"));
    sgStats = gradeDeOpcoes(tsStatistics, "sgStats", {{"Show data for:", "All Options"}},
                            cbStats->sizeHint().height());
    sgStats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cbStats->setParent(sgStats->viewport());
    pnlStats = painelDeOpcao(sgStats->viewport(), QStringLiteral("Show data for:"));
    // StatisticsExecute compares positions in this list, not texts: inserting an entry shifts the
    // meaning of those after it.
    cbStats->addItems({"All Options", "Data Pages", "Database Log", "Header Page", "Index Pages",
                       "System Relations"});
    cbStats->setCurrentIndex(0);
    cbStats->installEventFilter(this);
    l->addWidget(sgStats, 1);
    btnStatistics = new QPushButton(Statistics->text(), tsStatistics);
    btnStatistics->setDefault(true);
    l->addWidget(btnStatistics, 0, Qt::AlignRight);
    ligarBotao(btnStatistics, Statistics);
    // Connected after the list is filled, since adding the first entry already changes the index.
    // From here on each choice is copied to the grid at once.
    connect(cbStats, &QComboBox::currentIndexChanged, this, [this] { cbStatsExit(); });
}

void TfrmAdminTool::sgValidateOptionsSelectCell(int linha, int coluna) {
    MostrarEditorDeOpcao(sgValidateOptions, pnlValidate, linha, coluna, cbValidateOptions);
}

void TfrmAdminTool::cbValidateOptionsExit() {
    escreverOpcao(sgValidateOptions, cbValidateOptions, false);
}

void TfrmAdminTool::cbStatsExit() {
    // The grid has a single option, so the value cell is always row 0, column 1.
    if (QTableWidgetItem* item = sgStats->item(0, 1)) item->setText(cbStats->currentText());
}

// ---- validation, statistics, properties ----

void TfrmAdminTool::ValidateExecute() {
    emServico([this] {
        const QString banco = edtValidate->text();
        // The service runs on the server, which takes the path as it sees it.
        srvValidate.databaseName = banco;
        // srvValidate is a member that lives across runs, so every flag is set again here and
        // nothing remains from the previous validation.
        srvValidate.mode = ib::ValidationService::Mode::Repair;
        srvValidate.validateDb = true;
        srvValidate.full = opcao(sgValidateOptions, 0) == QLatin1String("True");
        srvValidate.checkDb = opcao(sgValidateOptions, 1) == QLatin1String("True");
        srvValidate.ignoreChecksum = opcao(sgValidateOptions, 2) == QLatin1String("True");
        srvValidate.sweepDb = false;
        // Built only after the properties above are set; a later change to them would not be in
        // this block.
        const QByteArray bloco = srvValidate.startParameters();
        // Firebird 3 writes what this validation finds to the server's log.
        std::optional<QStringList> logAntes;
        // Must come before the run, as its line count marks where the new entries begin. If the
        // log can't be read, logAntes stays unset and the validation goes ahead without the
        // comparison.
        try {
            logAntes = lerLog();
        } catch (const ib::Error&) {
        }
        TfrmVerbose* saida = novaSaida();
        // Becomes null when the window is destroyed, so code after the run tests this pointer and
        // not saida.
        const QPointer<TfrmVerbose> janela(saida);
        saida->adicionar(QStringLiteral("Database - ") + banco);
        // A damaged database makes Firebird 3 refuse the run with a summary of
        // what it found: the summary is the report, not a failure of the console.
        QStringList resumo;
        try {
            acompanhar(srvValidate, bloco, saida);
        } catch (const ib::Error& e) {
            // Any other refusal (no such database, no permission) is an error.
            if (!e.message().contains(QLatin1String("validation"), Qt::CaseInsensitive)) throw;
            // Splits on runs of line breaks, so "a\r\n\r\nb" gives two lines and no blank one
            // between them.
            resumo = e.message().split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                       Qt::SkipEmptyParts);
        }
        // With the window gone there is nowhere to write a report, so the log is not read again
        // and only the end of the run is announced.
        if (!janela) {
            avisarFim(janela, true, QStringLiteral("Validação"));
            return;
        }
        // This blank line counts: with the "Database - " line it makes the two lines that the test
        // on quantas() below expects from a silent run.
        janela->adicionar(QString());
        for (const QString& l : resumo) janela->adicionar(l.trimmed());
        // What the log got from this run: its entries that name this database.
        QStringList doLog;
        if (logAntes) {
            try {
                const QStringList depois = lerLog();
                QStringList entrada;
                // Keeps the collected entry whole when any of its lines contains the database
                // path, then starts afresh. The path may stand in a different line from the error
                // text, so lines can't be judged one at a time.
                auto fecharEntrada = [&] {
                    if (entrada.join(QLatin1Char('\n')).contains(banco)) doLog << entrada;
                    entrada.clear();
                };
                // A log that shrank was rotated: all of it is new.
                const qsizetype inicio = depois.size() >= logAntes->size() ? logAntes->size() : 0;
                // With 100 lines before and 104 after, mid(100) yields the last four. With 30
                // after, the start is 0 and all 30 are examined.
                for (const QString& l : depois.mid(inicio)) {
                    // An indented line continues the current entry; any other line, even an empty
                    // one, closes it and opens the next.
                    if (!l.startsWith(QLatin1Char('\t')) && !l.startsWith(QLatin1Char(' ')))
                        fecharEntrada();
                    entrada << l;
                }
                // No further header follows the last entry, so it has to be closed by hand.
                fecharEntrada();
            } catch (const ib::Error&) {
            }
        }
        // Tested again because the window may have been closed while the log was being read.
        if (!janela) return;
        static const QRegularExpression fim(QStringLiteral("Validation finished: (\\d+) errors"));
        // Errors can show up in two places: the summary of a refused run, or a count in the log.
        // "Validation finished: 2 errors" sets the flag, while a count of 0 leaves it alone.
        bool comErros = !resumo.isEmpty();
        for (const QString& l : doLog) {
            const QRegularExpressionMatch m = fim.match(l);
            if (m.hasMatch() && m.captured(1).toInt() > 0) comErros = true;
        }
        // Must precede the log lines added below, which would raise the count. More than two lines
        // means the service or the summary had something to say.
        if (janela->quantas() == 2 && !comErros)
            janela->adicionar(QStringLiteral("No database validation errors were found."));
        if (doLog.isEmpty()) {
            janela->adicionar(QStringLiteral(
                "(O Firebird 3 grava o resultado desta validação no log do servidor, que não "
                "recebeu linhas dela.)"));
        } else {
            janela->adicionar(QStringLiteral(
                "O Firebird 3 grava o resultado desta validação no log do servidor; linhas "
                "que ela acrescentou ao log:"));
            for (const QString& l : doLog) janela->adicionar(l.trimmed());
        }
    });
}

void TfrmAdminTool::StatisticsExecute() {
    emServico([this] {
        const QString banco = edtStatistics->text();
        srvStats.databaseName = banco;
        // Index 0, "All Options", matches none of the comparisons and leaves all five flags false;
        // any other entry sets exactly one.
        const int escolha = cbStats->currentIndex();
        srvStats.dataPages = escolha == 1;
        srvStats.dbLog = escolha == 2;
        srvStats.headerPages = escolha == 3;
        srvStats.indexPages = escolha == 4;
        srvStats.systemRelations = escolha == 5;
        const QByteArray bloco = srvStats.startParameters();
        TfrmVerbose* saida = novaSaida();
        const QPointer<TfrmVerbose> janela(saida);
        saida->adicionar(QStringLiteral("Database Stats - ") + banco);
        // Closing the window does not end the reading: the service is still followed to its end
        // and the remaining lines are dropped.
        AcompanharServico(srvStats, bloco, [&](const QString& l) {
            if (janela) janela->adicionar(l.trimmed());
        });
        // The end is told once, either as a last line in the open window or through avisarFim when
        // it has been closed.
        if (janela)
            janela->adicionar(QStringLiteral("Done"));
        else
            avisarFim(janela, true, QStringLiteral("Estatisticas"));
    });
}
