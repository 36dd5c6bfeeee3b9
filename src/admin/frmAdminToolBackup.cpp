#include "admin/frmAdminToolU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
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
#include <optional>

#include "admin/Administracao.h"
#include "admin/TrocaDoBanco.h"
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

void TfrmAdminTool::montarBackup() {
    tsBackup = new QWidget;
    PageControl->addTab(tsBackup, QStringLiteral("Backup"));
    auto* l = new QVBoxLayout(tsBackup);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Banco de dados"), tsBackup));
    edtBackupName = new QLineEdit(tsBackup);
    edtBackupName->setObjectName(QStringLiteral("edtBackupName"));
    linha->addWidget(edtBackupName, 1);
    btnDatabaseLookup = new QPushButton(QStringLiteral("..."), tsBackup);
    btnDatabaseLookup->setFixedWidth(30);
    linha->addWidget(btnDatabaseLookup);
    l->addLayout(linha);
    // Files on the left, options on the right: both fit the page's height.
    auto* colunas = new QHBoxLayout;
    l->addLayout(colunas, 1);
    auto* arquivos = new QVBoxLayout;
    auto* opcoes = new QVBoxLayout;
    colunas->addLayout(arquivos, 2);
    colunas->addLayout(opcoes, 3);
    sgBackupFiles = gradeDeArquivos(tsBackup, "sgBackupFiles",
                                    {QStringLiteral("Filename(s)"), QStringLiteral("Size(Bytes)")});
    sgBackupFiles->installEventFilter(this);
    arquivos->addWidget(sgBackupFiles, 1);
    opcoes->addWidget(new QLabel(QStringLiteral("Options"), tsBackup));
    cbBackupOptions = editorDeOpcao(nullptr, "cbBackupOptions");
    const int altura = cbBackupOptions->sizeHint().height();
    sgBackupOptions = gradeDeOpcoes(tsBackup, "sgBackupOptions",
                                    {{"Format", "Transportable"},
                                     {"Metadata Only", "False"},
                                     {"Garbage Collection", "True"},
                                     {"Transactions in Limbo", "Process"},
                                     {"Checksums", "Process"},
                                     {"Convert to Tables", "False"},
                                     {"Verbose Output", "To Screen"}},
                                    altura);
    cbBackupOptions->setParent(sgBackupOptions->viewport());
    pnlBackupOption = painelDeOpcao(sgBackupOptions->viewport(), QStringLiteral("Format"));
    cbBackupOptions->addItems(
        {QStringLiteral("Transportable"), QStringLiteral("Non-Transportable")});
    cbBackupOptions->setCurrentIndex(0);
    cbBackupOptions->installEventFilter(this);
    opcoes->addWidget(sgBackupOptions, 1);
    btnBackup = new QPushButton(Backup->text(), tsBackup);
    l->addWidget(btnBackup, 0, Qt::AlignRight);
    ligarBotao(btnBackup, Backup);
    connect(btnDatabaseLookup, &QPushButton::clicked, this,
            [this] { platform::protegido([this] { btnDatabaseLookupClick(); }); });
    connect(sgBackupOptions, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgBackupOptionsSelectCell(r, c); });
    connect(sgBackupOptions, &QTableWidget::cellPressed, this,
            [this](int r, int c) { sgBackupOptionsSelectCell(r, c); });
}

void TfrmAdminTool::montarRestore() {
    tsRestore = new QWidget;
    PageControl->addTab(tsRestore, QStringLiteral("Restore"));
    auto* l = new QVBoxLayout(tsRestore);
    auto* colunas = new QHBoxLayout;
    l->addLayout(colunas, 1);
    auto* arquivos = new QVBoxLayout;
    auto* opcoes = new QVBoxLayout;
    colunas->addLayout(arquivos, 1);
    colunas->addLayout(opcoes, 1);
    arquivos->addWidget(new QLabel(QStringLiteral("Backup File(s)"), tsRestore));
    sgRestoreFiles = gradeDeArquivos(tsRestore, "sgRestoreFiles", {QStringLiteral("Filename(s)")});
    sgRestoreFiles->setToolTip(QStringLiteral("Double Click to browse"));
    sgRestoreFiles->installEventFilter(this);
    sgRestoreFiles->viewport()->installEventFilter(this);
    arquivos->addWidget(sgRestoreFiles, 1);
    arquivos->addWidget(new QLabel(QStringLiteral("Database File(s)"), tsRestore));
    sgRestore = gradeDeArquivos(tsRestore, "sgRestore",
                                {QStringLiteral("Filename(s)"), QStringLiteral("Pages")});
    sgRestore->installEventFilter(this);
    arquivos->addWidget(sgRestore, 1);
    auto* rotulo = new QLabel(QStringLiteral("O&ptions:"), tsRestore);
    opcoes->addWidget(rotulo);
    cbRestoreOptions = editorDeOpcao(nullptr, "cbRestoreOptions");
    sgRestoreOptions = gradeDeOpcoes(tsRestore, "sgRestoreOptions",
                                     {{"Page Size (Bytes)", "4096"},
                                      {"Overwrite", "False"},
                                      {"Commit After Each Table", "False"},
                                      {"Create Shadow Files", "True"},
                                      {"Deactivate Indices", "False"},
                                      {"Validity Conditions", "Restore"},
                                      {"Verbose Output", "To Screen"},
                                      {"Use All Space", "False"}},
                                     cbRestoreOptions->sizeHint().height());
    cbRestoreOptions->setParent(sgRestoreOptions->viewport());
    pnlRestoreOptionName =
        painelDeOpcao(sgRestoreOptions->viewport(), QStringLiteral("Page Size (Bytes)"));
    cbRestoreOptions->addItems({"1024", "2048", "4096", "8192"});
    cbRestoreOptions->setCurrentIndex(2);
    cbRestoreOptions->installEventFilter(this);
    // The "&" marks Alt+P, which goes to the options, not a character to show.
    rotulo->setBuddy(sgRestoreOptions);
    opcoes->addWidget(sgRestoreOptions, 1);
    btnRestore = new QPushButton(Restore->text(), tsRestore);
    l->addWidget(btnRestore, 0, Qt::AlignRight);
    ligarBotao(btnRestore, Restore);
    connect(sgRestoreOptions, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgRestoreOptionsSelectCell(r, c); });
    connect(sgRestoreOptions, &QTableWidget::cellPressed, this,
            [this](int r, int c) { sgRestoreOptionsSelectCell(r, c); });
}

void TfrmAdminTool::sgBackupOptionsSelectCell(int linha, int coluna) {
    cbBackupOptions->blockSignals(true);
    cbBackupOptions->clear();
    switch (linha) {
        case 0:
            cbBackupOptions->addItems({"Transportable", "Non-Transportable"});
            break;
        case 3:
        case 4:
            cbBackupOptions->addItems({"Process", "Ignore"});
            break;
        case 6:
            cbBackupOptions->addItems({"None", "To Screen"});
            break;
        default:
            cbBackupOptions->addItems({"True", "False"});
    }
    cbBackupOptions->blockSignals(false);
    MostrarEditorDeOpcao(sgBackupOptions, pnlBackupOption, linha, coluna, cbBackupOptions);
}

void TfrmAdminTool::sgRestoreOptionsSelectCell(int linha, int coluna) {
    cbRestoreOptions->blockSignals(true);
    cbRestoreOptions->clear();
    switch (linha) {
        case 0:
            cbRestoreOptions->addItems({"1024", "2048", "4096", "8192"});
            break;
        case 5:
            cbRestoreOptions->addItems({"Restore", "Ignore"});
            break;
        case 6:
            cbRestoreOptions->addItems({"None", "To Screen"});
            break;
        default:
            cbRestoreOptions->addItems({"True", "False"});
    }
    cbRestoreOptions->blockSignals(false);
    MostrarEditorDeOpcao(sgRestoreOptions, pnlRestoreOptionName, linha, coluna, cbRestoreOptions);
}

void TfrmAdminTool::cbBackupOptionsExit() {
    escreverOpcao(sgBackupOptions, cbBackupOptions, false);
}

void TfrmAdminTool::cbRestoreOptionsExit() {
    // The page size may be typed; every other row takes only its values.
    escreverOpcao(sgRestoreOptions, cbRestoreOptions,
                  cbRestoreOptions->property("linha").toInt() == 0);
}

// ---- backup and restore ----

void TfrmAdminTool::btnDatabaseLookupClick() {
    platform::OpcoesArquivo o;
    o.filtro = QStringLiteral("(*.gdb) InterBase Database|*.gdb|(*.*) All Files|*.*");
    o.extensaoPadrao = QStringLiteral("gdb");
    const QString escolhido = platform::dialogos().escolherArquivoParaAbrir(o);
    if (!escolhido.isEmpty()) edtBackupName->setText(escolhido);
}

void TfrmAdminTool::BackupExecute() {
    emServico([this] {
        QTableWidget* g = sgBackupOptions;
        srvBackup.nonTransportable = opcao(g, 0) == QLatin1String("Non-Transportable");
        srvBackup.metadataOnly = opcao(g, 1) == QLatin1String("True");
        srvBackup.noGarbageCollect = opcao(g, 2) == QLatin1String("False");
        srvBackup.ignoreLimbo = opcao(g, 3) == QLatin1String("Ignore");
        srvBackup.ignoreChecksums = opcao(g, 4) == QLatin1String("Ignore");
        srvBackup.convertExternalTables = opcao(g, 5) == QLatin1String("True");
        srvBackup.verbose = opcao(g, 6) == QLatin1String("To Screen");
        srvBackup.backupFiles.clear();
        for (int r = 0; r < sgBackupFiles->rowCount(); ++r) {
            const QString nome = texto(sgBackupFiles, r, 0);
            if (nome.isEmpty()) continue;
            const QString tamanho = texto(sgBackupFiles, r, 1);
            srvBackup.backupFiles.append({nome, tamanho.isEmpty() ? 0 : numero(tamanho)});
        }
        srvBackup.databaseName = edtBackupName->text();
        const QByteArray bloco = srvBackup.startParameters();
        TfrmVerbose* saida = srvBackup.verbose ? novaSaida() : nullptr;
        const QPointer<TfrmVerbose> janela(saida);
        acompanhar(srvBackup, bloco, saida);
        avisarFim(janela, saida != nullptr, QStringLiteral("Backup"));
    });
}

void TfrmAdminTool::RestoreExecute() {
    emServico([this] {
        QTableWidget* g = sgRestoreOptions;
        const bool substituir = opcao(g, 1) == QLatin1String("True");
        srvRestore.replace = substituir;
        srvRestore.create = !substituir;
        srvRestore.oneAtATime = opcao(g, 2) == QLatin1String("True");
        srvRestore.noShadow = opcao(g, 3) == QLatin1String("False");
        srvRestore.deactivateIndexes = opcao(g, 4) == QLatin1String("True");
        srvRestore.noValidity = opcao(g, 5) == QLatin1String("Ignore");
        const bool mostrar = opcao(g, 6) == QLatin1String("To Screen");
        srvRestore.useAllSpace = opcao(g, 7) == QLatin1String("True");
        srvRestore.pageSize = static_cast<int>(numero(opcao(g, 0)));
        srvRestore.backupFiles.clear();
        for (int r = 0; r < sgRestoreFiles->rowCount(); ++r) {
            const QString nome = texto(sgRestoreFiles, r, 0);
            if (!nome.isEmpty()) srvRestore.backupFiles << nome;
        }
        QList<ib::DatabaseFile> arquivos;
        for (int r = 0; r < sgRestore->rowCount(); ++r) {
            const QString nome = texto(sgRestore, r, 0);
            if (nome.isEmpty()) continue;
            const QString paginas = texto(sgRestore, r, 1);
            arquivos.append({nome, paginas.isEmpty() ? 0 : numero(paginas)});
        }
        if (substituir) {
            restaurarNoLugar(arquivos, mostrar);
            return;
        }
        srvRestore.databaseFiles = arquivos;
        // Asked for always: only the last line tells a complete restore.
        srvRestore.verbose = true;
        const QByteArray bloco = srvRestore.startParameters();
        TfrmVerbose* saida = mostrar ? novaSaida() : nullptr;
        const QPointer<TfrmVerbose> janela(saida);
        bool completa = false;
        acompanhar(srvRestore, bloco, saida,
                   [&](const QString& l) { completa = completa || FimDaRestauracao(l); });
        ConferirRestauracao(completa);
        avisarFim(janela, saida != nullptr, QStringLiteral("Restore"));
    });
}

// Overwriting restores into new files beside the old ones and puts them in
// place only once the restore is complete and the new database usable, so a
// failed one leaves the database as it was. Meanwhile the database is out of
// use (refused while anyone else is attached): nothing can be committed into
// the file about to be set aside.
void TfrmAdminTool::restaurarNoLugar(const QList<ib::DatabaseFile>& arquivos, bool mostrar) {
    if (arquivos.isEmpty()) throw ib::Error(QStringLiteral("Nenhum arquivo de banco de dados."));
    if (protocolo_ != ib::Protocol::Local && !ServidorDestaMaquina(servidor_))
        throw ib::Error(QStringLiteral("A restauração sobre um banco existente troca os seus "
                                       "arquivos e só é feita em bancos desta máquina; execute-a "
                                       "no servidor %1.")
                            .arg(servidor_));
    srvRestore.confirmLogin();
    AlvoDoBanco alvo;
    alvo.servidor = protocolo_ == ib::Protocol::Local ? QString() : servidor_;
    alvo.caminho = arquivos.first().name;
    alvo.login = srvRestore.params;
    alvo.servico = &srvRestore;
    Substituicao s;
    s.sufixoNovo = QStringLiteral(".novo-da-restauracao");
    s.sufixoAntes = QStringLiteral(".antes-da-restauracao");
    s.sufixoFalho = QStringLiteral(".restauracao-falhou");
    std::optional<BancoForaDeUso> foraDeUso;
    if (QFile::exists(alvo.caminho)) {
        // Indexes the database kept inactive may stay so; the user's choice
        // to deactivate them all leaves none to check.
        const QStringList inativos = LerEstadoDoBanco(alvo, alvo.caminho).indicesInativos;
        s.inativosAntes =
            srvRestore.deactivateIndexes ? QStringList{QStringLiteral("*")} : inativos;
        foraDeUso.emplace(alvo, false);
    } else if (srvRestore.deactivateIndexes) {
        s.inativosAntes = QStringList{QStringLiteral("*")};
    }
    TfrmVerbose* saida = mostrar ? novaSaida() : nullptr;
    const QPointer<TfrmVerbose> janela(saida);
    const QStringList antes = RestaurarNoLugar(
        srvRestore, arquivos, alvo, s, foraDeUso ? &*foraDeUso : nullptr, [&](const QString& l) {
            if (janela) janela->adicionar(l);
        });
    foraDeUso.reset();
    if (janela && !antes.isEmpty())
        janela->adicionar(QStringLiteral("Banco anterior guardado em ") +
                          antes.join(QStringLiteral(", ")));
    avisarFim(janela, saida != nullptr, QStringLiteral("Restore"));
}

void TfrmAdminTool::sgRestoreFilesDblClick() {
    if (protocolo_ != ib::Protocol::Local) {
        platform::dialogos().mensagem(QStringLiteral("Can Only broswe local machine"));
        return;
    }
    platform::OpcoesArquivo o;
    o.filtro = QStringLiteral("Backup files (*.gbk)|*.gbk|All files (*.*)|*.*");
    o.filtroInicial = 0;
    const QStringList escolhidos = platform::dialogos().escolherArquivosParaAbrir(o);
    if (escolhidos.isEmpty()) return;
    if (sgRestoreFiles->rowCount() < escolhidos.size())
        sgRestoreFiles->setRowCount(static_cast<int>(escolhidos.size()));
    for (int i = 0; i < escolhidos.size(); ++i)
        sgRestoreFiles->setItem(i, 0, new QTableWidgetItem(escolhidos[i]));
}

bool TfrmAdminTool::sgFilesKeyDown(QTableWidget* grade, QKeyEvent* tecla) {
    const bool ctrlTab = tecla->key() == Qt::Key_Tab && (tecla->modifiers() & Qt::ControlModifier);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    const int linha = grade->currentRow(), coluna = grade->currentColumn();
    if (linha < 0 || coluna < 0) return false;
    if (!ctrlTab && !(enter && !texto(grade, linha, coluna).isEmpty())) return false;
    if (coluna < grade->columnCount() - 1) {
        grade->setCurrentCell(linha, coluna + 1);
    } else {
        if (linha == grade->rowCount() - 1) grade->insertRow(grade->rowCount());
        grade->setCurrentCell(linha + 1, 0);
    }
    return true;
}
