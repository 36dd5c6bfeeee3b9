/*
 * Administers one Firebird server from a window of tabs, where each kind of work has its own
 * service object. EntrarNoServidor gives all services the same server, protocol and login and
 * proves them by reading the server's log. An action then attaches its service, copies the options
 * out of its grid, starts it and passes the output lines to a separate window. Grid cells are the
 * store for most options: one combo box floats over the selected row and writes back when it loses
 * focus. Messages are handled while a service runs, so ocupado_ disables the actions and blocks
 * closing until it ends.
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

namespace {

// Blank rows a file grid starts with. Readers skip rows without a name, and sgFilesKeyDown adds a
// row when the user moves past the last one.
constexpr int kLinhasDeArquivos = 11;

// Detaches the service when the scope ends, whether by return or by exception. It holds a
// reference, so the service must outlive it; the users here are members of the window.
struct Desligar {
    ib::Service& servico;
    ~Desligar() { servico.detach(); }
};

// Closes the properties connection on every path out.
struct Fechar {
    ib::Database& banco;
    ~Fechar() {
        // LookupExecute closes the connection itself on its normal path, and the guard then has
        // nothing left to do.
        if (banco.connected()) banco.close();
    }
};

// Leaving out ItemIsEditable keeps the cell from being typed in directly; values change through
// the floating editor. Blue marks the value column.
QTableWidgetItem* celula(const QString& texto, bool valor) {
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (valor) item->setForeground(QColor(Qt::blue));
    return item;
}

// Builds a two-column grid of option name and value. The row number is the option's identity: the
// execute methods read values as opcao(grid, row) and the SelectCell methods choose their lists by
// row. Inserting or moving a pair here therefore means renumbering both, or a value would feed
// another option.
QTableWidget* gradeDeOpcoes(QWidget* pai, const char* nome,
                            const QList<QPair<QString, QString>>& linhas, int alturaDaLinha) {
    auto* g = new QTableWidget(static_cast<int>(linhas.size()), 2, pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 160);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(alturaDaLinha);
    g->setStyleSheet(
        QStringLiteral("QTableWidget { background: silver; }"
                       "QTableWidget::item:selected { color: white; }"));
    for (int i = 0; i < linhas.size(); ++i) {
        g->setItem(i, 0, celula(linhas[i].first, false));
        g->setItem(i, 1, celula(linhas[i].second, true));
    }
    return g;
}

// Cells have no item until something is typed or set, which is why they are read through texto.
QTableWidget* gradeDeArquivos(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* g = new QTableWidget(kLinhasDeArquivos, static_cast<int>(colunas.size()), pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(colunas);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    if (colunas.size() > 1) g->setColumnWidth(0, 300);
    return g;
}

QString texto(QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* i = g->item(linha, coluna);
    // A cell nobody filled has no item and counts as empty. Trimming makes a cell with only spaces
    // count as empty too.
    return i ? i->text().trimmed() : QString();
}

// The number a cell holds, or the conversion error the user is shown.
long long numero(const QString& valor) {
    // Surrounding spaces are accepted, so " 4096 " gives 4096. Blank text, "12a" and a value too
    // large for long long all clear ok and throw; callers that allow a blank cell test for it
    // before calling.
    bool ok = false;
    const long long n = valor.trimmed().toLongLong(&ok);
    if (!ok) throw ib::Error(QStringLiteral("'%1' não é um número inteiro válido").arg(valor));
    return n;
}

QComboBox* editorDeOpcao(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    // Text typed and confirmed with Enter must not join the list, because escreverOpcao treats
    // whatever is in the list as a permitted value.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A label laid over the name cell of the row being edited. It fills its own background so that the
// cell's text does not show through.
QLabel* painelDeOpcao(QWidget* pai, const QString& texto) {
    auto* p = new QLabel(texto, pai);
    p->setFrameShape(QFrame::Panel);
    p->setAutoFillBackground(true);
    return p;
}

}  // namespace

bool VerificarCliente(ib::ClientState estado) {
    switch (estado) {
        case ib::ClientState::Loaded:
            return true;
        case ib::ClientState::NotInstalled:
            platform::dialogos().erro(QStringLiteral("Interbase Client not installed, aborting"));
            return false;
        case ib::ClientState::TooOld:
            platform::dialogos().erro(
                QStringLiteral("InterBase version less than 6 found, aborting"));
            return false;
    }
    // Reached only by a value outside the enumerators above, which counts as unusable.
    return false;
}

TfrmAdminTool::TfrmAdminTool(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAdminTool"));
    setWindowTitle(QStringLiteral("Opções administrativas"));
    // The login and user dialogs are opened through this callable instead of a direct exec, so
    // replacing it changes how both are answered.
    exibirDialogo = [](QDialog& d) { return d.exec(); };
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(this);
    Login = MainMenu->addAction(QStringLiteral("Login"));
    Logout = MainMenu->addAction(QStringLiteral("Logout"));
    raiz->setMenuBar(MainMenu);
    auto acao = [this](const char* texto) { return new QAction(QString::fromUtf8(texto), this); };
    // The actions must exist before the tabs are built: the montar methods take button captions
    // from them and tie the buttons to them.
    Backup = acao("&Backup");
    Restore = acao("&Restore");
    Validate = acao("&Validate");
    Statistics = acao("&Statistics");
    Lookup = acao("&Lookup");
    Apply = acao("&Apply");
    AddUser = acao("Add User");
    EditUser = acao("Edit User");
    DeleteUser = acao("Delete User");
    PageControl = new QTabWidget(this);
    raiz->addWidget(PageControl);
    montarUsuarios();
    montarBackup();
    montarRestore();
    montarValidacao();
    montarEstatisticas();
    montarPropriedades();
    montarLog();
    // The window's size is its client area plus the menu.
    setFixedSize(485, 367 + MainMenu->sizeHint().height());

    // Connects an action to a method of this window. The method runs under the guard, and the
    // enabled states are worked out again afterwards because it may have changed the login, the
    // selection or the pending changes.
    auto ligar = [this](QAction* a, void (TfrmAdminTool::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] {
            platform::protegido([this, f] { (this->*f)(); });
            AtualizarAcoes();
        });
    };
    ligar(Login, &TfrmAdminTool::LoginExecute);
    ligar(Logout, &TfrmAdminTool::LogoutExecute);
    ligar(Backup, &TfrmAdminTool::BackupExecute);
    ligar(Restore, &TfrmAdminTool::RestoreExecute);
    ligar(Validate, &TfrmAdminTool::ValidateExecute);
    ligar(Statistics, &TfrmAdminTool::StatisticsExecute);
    ligar(Lookup, &TfrmAdminTool::LookupExecute);
    ligar(Apply, &TfrmAdminTool::ApplyExecute);
    ligar(AddUser, &TfrmAdminTool::AddUserExecute);
    ligar(EditUser, &TfrmAdminTool::EditUserExecute);
    ligar(DeleteUser, &TfrmAdminTool::DeleteUserExecute);
    for (QLineEdit* e : {edtValidate, edtStatistics, edtProperties})
        connect(e, &QLineEdit::textChanged, this, [this] { AtualizarAcoes(); });
    connect(lstUsers, &QTreeWidget::itemSelectionChanged, this, [this] { AtualizarAcoes(); });
    // The login comes from params, which EntrarNoServidor fills, so no service has to ask for it.
    for (ib::Service* s : servicos()) s->loginPrompt = false;
    // The editors are children of the viewports, so it is the viewports' resize events that
    // eventFilter has to see.
    for (QTableWidget* g :
         {sgBackupOptions, sgRestoreOptions, sgValidateOptions, sgStats, sgProperties})
        g->viewport()->installEventFilter(this);
    for (QComboBox* c : {cbBackupOptions, cbRestoreOptions, cbValidateOptions, cbStats})
        c->setProperty("linha", 0);
    // The editors move with their rows when a grid scrolls.
    const struct {
        QTableWidget* grade;
        QLabel* painel;
        QComboBox* editor;
    } editores[] = {{sgBackupOptions, pnlBackupOption, cbBackupOptions},
                    {sgRestoreOptions, pnlRestoreOptionName, cbRestoreOptions}};
    // The lambda copies e because the array ends with the constructor, while the widgets it points
    // to live as long as the window. The other option grids have their vertical scroll bar turned
    // off.
    for (const auto& e : editores)
        connect(e.grade->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, e] {
            colocarEditor(e.grade, e.painel, e.editor->property("linha").toInt(), e.editor);
        });
    // Comes last because it calls AtualizarAcoes, which reads widgets from several tabs.
    FormCreate();
}

TfrmAdminTool::~TfrmAdminTool() = default;

// The services that get the server, protocol and login at each entry and have their prompt
// switched off. A service added to the window but not to this list would be attached without any
// of that.
QList<ib::Service*> TfrmAdminTool::servicos() {
    return {&srvUsers, &srvBackup, &srvRestore, &srvValidate, &srvStats, &srvConfig, &srvLog};
}

// The action owns the enabled state and the button copies it on each changed signal. Both start
// enabled, so they agree before the first signal. Enable or disable the action, not the button, or
// the next change undoes it.
void TfrmAdminTool::ligarBotao(QPushButton* botao, QAction* acao) {
    connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
    connect(acao, &QAction::changed, botao,
            [botao, acao] { botao->setEnabled(acao->isEnabled()); });
}

void TfrmAdminTool::montarUsuarios() {
    tsUsers = new QWidget;
    PageControl->addTab(tsUsers, QStringLiteral("Usuários"));
    auto* l = new QHBoxLayout(tsUsers);
    lstUsers = new QTreeWidget(tsUsers);
    lstUsers->setObjectName(QStringLiteral("lstUsers"));
    lstUsers->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Usuário")});
    lstUsers->setColumnWidth(0, 150);
    lstUsers->setColumnWidth(1, 180);
    lstUsers->setRootIsDecorated(false);
    // Sorting stays on, so a row's position says nothing about the order the server sent; the
    // users' methods go by the current item.
    lstUsers->setSortingEnabled(true);
    lstUsers->sortByColumn(0, Qt::AscendingOrder);
    lstUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(lstUsers, 1);
    auto* botoes = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Novo Usuário"), tsUsers);
    btnEdit = new QPushButton(QStringLiteral("Editar Usuário"), tsUsers);
    btnDelete = new QPushButton(QStringLiteral("Deletar usuátio"), tsUsers);
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete}) botoes->addWidget(b);
    botoes->addStretch();
    l->addLayout(botoes);
    ligarBotao(btnAdd, AddUser);
    ligarBotao(btnEdit, EditUser);
    ligarBotao(btnDelete, DeleteUser);
}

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
    sgBackupFiles = gradeDeArquivos(tsBackup, "sgBackupFiles",
                                    {QStringLiteral("Filename(s)"), QStringLiteral("Size(Bytes)")});
    sgBackupFiles->installEventFilter(this);
    l->addWidget(sgBackupFiles, 1);
    l->addWidget(new QLabel(QStringLiteral("Options"), tsBackup));
    // Made without a parent because its height is needed for the grid's rows before the grid
    // exists. It then moves into the viewport, so the rectangles visualRect returns can be used
    // directly as its geometry. The other option tabs do the same.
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
    // Matches row 0, the row the editor stands for until another is selected;
    // sgBackupOptionsSelectCell replaces the list afterwards.
    cbBackupOptions->addItems(
        {QStringLiteral("Transportable"), QStringLiteral("Non-Transportable")});
    cbBackupOptions->setCurrentIndex(0);
    cbBackupOptions->installEventFilter(this);
    l->addWidget(sgBackupOptions, 1);
    btnBackup = new QPushButton(Backup->text(), tsBackup);
    l->addWidget(btnBackup, 0, Qt::AlignRight);
    ligarBotao(btnBackup, Backup);
    connect(btnDatabaseLookup, &QPushButton::clicked, this,
            [this] { platform::protegido([this] { btnDatabaseLookupClick(); }); });
    // Two signals are needed: currentCellChanged covers moves between cells, keyboard included,
    // and cellPressed covers a click on the cell that is already current, which changes nothing
    // and would not bring the editor back.
    connect(sgBackupOptions, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgBackupOptionsSelectCell(r, c); });
    connect(sgBackupOptions, &QTableWidget::cellPressed, this,
            [this](int r, int c) { sgBackupOptionsSelectCell(r, c); });
}

void TfrmAdminTool::montarRestore() {
    tsRestore = new QWidget;
    PageControl->addTab(tsRestore, QStringLiteral("Restore"));
    auto* l = new QVBoxLayout(tsRestore);
    l->addWidget(new QLabel(QStringLiteral("Backup File(s)"), tsRestore));
    sgRestoreFiles = gradeDeArquivos(tsRestore, "sgRestoreFiles", {QStringLiteral("Filename(s)")});
    sgRestoreFiles->setToolTip(QStringLiteral("Double Click to browse"));
    sgRestoreFiles->installEventFilter(this);
    // Keys reach the grid but mouse events reach its viewport, so the double click that opens the
    // file dialog needs this second filter.
    sgRestoreFiles->viewport()->installEventFilter(this);
    l->addWidget(sgRestoreFiles, 1);
    l->addWidget(new QLabel(QStringLiteral("Database File(s)"), tsRestore));
    sgRestore = gradeDeArquivos(tsRestore, "sgRestore",
                                {QStringLiteral("Filename(s)"), QStringLiteral("Pages")});
    sgRestore->installEventFilter(this);
    l->addWidget(sgRestore, 1);
    l->addWidget(new QLabel(QStringLiteral("O&ptions:"), tsRestore));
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
    // Index 2 is "4096", the value row 0 was given above.
    cbRestoreOptions->setCurrentIndex(2);
    cbRestoreOptions->installEventFilter(this);
    l->addWidget(sgRestoreOptions, 1);
    btnRestore = new QPushButton(Restore->text(), tsRestore);
    l->addWidget(btnRestore, 0, Qt::AlignRight);
    ligarBotao(btnRestore, Restore);
    connect(sgRestoreOptions, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgRestoreOptionsSelectCell(r, c); });
    connect(sgRestoreOptions, &QTableWidget::cellPressed, this,
            [this](int r, int c) { sgRestoreOptionsSelectCell(r, c); });
}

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
    cbValidateOptions = editorDeOpcao(nullptr, "cbValidateOptions");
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
    // One list serves every row of this grid, so sgValidateOptionsSelectCell has no need to refill
    // it.
    cbValidateOptions->addItems({QStringLiteral("True"), QStringLiteral("False")});
    cbValidateOptions->setCurrentIndex(1);
    cbValidateOptions->installEventFilter(this);
    l->addWidget(sgValidateOptions, 1);
    btnValidate = new QPushButton(Validate->text(), tsValidate);
    btnValidate->setDefault(true);
    l->addWidget(btnValidate, 0, Qt::AlignRight);
    ligarBotao(btnValidate, Validate);
    connect(sgValidateOptions, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgValidateOptionsSelectCell(r, c); });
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
    // Not editable, unlike the other editors, since StatisticsExecute uses the chosen index and
    // typed text would have none.
    cbStats = new QComboBox;
    cbStats->setObjectName(QStringLiteral("cbStats"));
    sgStats = gradeDeOpcoes(tsStatistics, "sgStats", {{"Show data for:", "All Options"}},
                            cbStats->sizeHint().height());
    sgStats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cbStats->setParent(sgStats->viewport());
    pnlStats = painelDeOpcao(sgStats->viewport(), QStringLiteral("Show data for:"));
    // StatisticsExecute depends on this order: index 1 is data pages, 2 the log, 3 the header, 4
    // indexes and 5 system relations, while 0 sets none of the flags.
    cbStats->addItems({"All Options", "Data Pages", "Database Log", "Header Page", "Index Pages",
                       "System Relations"});
    cbStats->setCurrentIndex(0);
    cbStats->installEventFilter(this);
    l->addWidget(sgStats, 1);
    btnStatistics = new QPushButton(Statistics->text(), tsStatistics);
    btnStatistics->setDefault(true);
    l->addWidget(btnStatistics, 0, Qt::AlignRight);
    ligarBotao(btnStatistics, Statistics);
    // The cell is updated as soon as a choice is made, without waiting for the focus to leave.
    connect(cbStats, &QComboBox::currentIndexChanged, this, [this] { cbStatsExit(); });
}

void TfrmAdminTool::montarPropriedades() {
    tsProperties = new QWidget;
    PageControl->addTab(tsProperties, QStringLiteral("Propriedades"));
    auto* l = new QVBoxLayout(tsProperties);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Banco de dados"), tsProperties));
    edtProperties = new QLineEdit(tsProperties);
    edtProperties->setObjectName(QStringLiteral("edtProperties"));
    linha->addWidget(edtProperties, 1);
    l->addLayout(linha);
    auto* grupo = new QGroupBox(QStringLiteral("Informações"), tsProperties);
    auto* g = new QGridLayout(grupo);
    stxDBOwner = new QLabel(grupo);
    stxDBPages = new QLabel(grupo);
    stxPageSize = new QLabel(grupo);
    g->addWidget(new QLabel(QStringLiteral("Dono:"), grupo), 0, 0);
    g->addWidget(stxDBOwner, 0, 1);
    lvSecondaryFiles = new QTreeWidget(grupo);
    lvSecondaryFiles->setObjectName(QStringLiteral("lvSecondaryFiles"));
    lvSecondaryFiles->setHeaderLabels(
        {QStringLiteral("Secondary Files"), QStringLiteral("Start Page")});
    lvSecondaryFiles->setColumnWidth(0, 235);
    lvSecondaryFiles->setColumnWidth(1, 123);
    lvSecondaryFiles->setRootIsDecorated(false);
    lvSecondaryFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSecondaryFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSecondaryFiles->setStyleSheet(QStringLiteral("QTreeWidget { background: silver; }"));
    g->addWidget(lvSecondaryFiles, 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Paginas alocadas pelo BD:"), grupo), 2, 0);
    g->addWidget(stxDBPages, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Tnho da Pg:"), grupo), 2, 2);
    g->addWidget(stxPageSize, 2, 3);
    l->addWidget(grupo, 1);
    l->addWidget(new QLabel(QStringLiteral("Opções:"), tsProperties));
    cbProperties = editorDeOpcao(nullptr, "cbProperties");
    // Values stay blank until LookupExecute reads them from a database, and it writes them by
    // these row numbers.
    sgProperties = gradeDeOpcoes(tsProperties, "sgProperties",
                                 {{"Forced Writes", ""},
                                  {"Sweep Interval", ""},
                                  {"Database Dialect", ""},
                                  {"Read Only", ""}},
                                 cbProperties->sizeHint().height());
    sgProperties->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgProperties->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the four rows, each as high as the combo box, plus 4 pixels: a height of 22 gives
    // 92. With the scroll bars off, a row that did not fit would be out of the mouse's reach.
    sgProperties->setMinimumHeight(4 * cbProperties->sizeHint().height() + 4);
    cbProperties->setParent(sgProperties->viewport());
    pnlProperties = painelDeOpcao(sgProperties->viewport(), QStringLiteral("Forced Writes"));
    cbProperties->addItems({QStringLiteral("Enabled"), QStringLiteral("Disabled")});
    cbProperties->setProperty("linha", 0);
    cbProperties->installEventFilter(this);
    l->addWidget(sgProperties);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnLookup = new QPushButton(Lookup->text(), tsProperties);
    btnApply = new QPushButton(QStringLiteral("&Aplicar"), tsProperties);
    botoes->addWidget(btnLookup);
    botoes->addWidget(btnApply);
    l->addLayout(botoes);
    ligarBotao(btnLookup, Lookup);
    ligarBotao(btnApply, Apply);
    connect(sgProperties, &QTableWidget::currentCellChanged, this,
            [this](int r, int c) { sgPropertiesSelectCell(r, c); });
    connect(sgProperties, &QTableWidget::cellPressed, this,
            [this](int r, int c) { sgPropertiesSelectCell(r, c); });
    // Connected after the first items are in, so filling the list does not count as a change. An
    // editable combo box puts a chosen item into its line edit, so this signal reports choices as
    // well as typing.
    connect(cbProperties, &QComboBox::editTextChanged, this, [this] { cbPropertiesChange(); });
}

void TfrmAdminTool::montarLog() {
    tsLog = new QWidget;
    PageControl->addTab(tsLog, QStringLiteral("Log"));
    auto* l = new QVBoxLayout(tsLog);
    l->setContentsMargins(0, 0, 0, 0);
    // Filled by EntrarNoServidor with the log read at login. lerLog reads the log again for a
    // validation but leaves this text alone.
    edLog = new QTextEdit(tsLog);
    edLog->setObjectName(QStringLiteral("edLog"));
    edLog->setReadOnly(true);
    edLog->setAcceptRichText(false);
    edLog->setLineWrapMode(QTextEdit::NoWrap);
    edLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    l->addWidget(edLog);
}

void TfrmAdminTool::FormCreate() {
    clienteOk_ = VerificarCliente(ib::Client::state());
    // Without a usable client the program cannot go on.
    if (!clienteOk_) QCoreApplication::exit(1);
    // The tab is chosen before anyone has logged in; AtualizarAcoes then disables whatever needs a
    // login.
    PageControl->setCurrentWidget(tsUsers);
    logado_ = false;
    AtualizarAcoes();
}

void TfrmAdminTool::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!clienteOk_) {
        // Queued so that the show event is over before the window closes.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // Tested here and again inside the timer, because the window may be shown twice before the
    // first queued call runs. FormShow must run once: it starts the login.
    if (!mostrado_)
        QTimer::singleShot(0, this, [this] {
            if (!mostrado_) FormShow();
        });
}

void TfrmAdminTool::FormShow() {
    // Set before the login, whose dialog handles events of its own; a show event arriving
    // meanwhile must not start a second login.
    mostrado_ = true;
    platform::protegido([this] { LoginExecute(); });
    AtualizarAcoes();
    QCoreApplication::processEvents();
}

void TfrmAdminTool::closeEvent(QCloseEvent* evento) {
    // A run under way still reads its service; the console goes when it ends.
    if (ocupado_) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TfrmAdminTool::reject() {
    // Escape reaches a dialog through reject without a close event, so the test made in closeEvent
    // is needed here too.
    if (ocupado_) return;
    QDialog::reject();
}

// The one place that decides which actions are enabled. Call it after changing ocupado_, logado_,
// aplicar_ or a field it reads. Login is offered only while logged out and the other actions,
// Apply excepted, only while logged in; Apply goes by aplicar_, which an edit in the properties
// grid raises and ApplyExecute lowers.
void TfrmAdminTool::AtualizarAcoes() {
    const bool livre = !ocupado_;
    const bool pronto = livre && logado_;
    Login->setEnabled(livre && !logado_);
    Logout->setEnabled(pronto);
    Backup->setEnabled(pronto);
    Restore->setEnabled(pronto);
    Validate->setEnabled(pronto && !edtValidate->text().isEmpty());
    Statistics->setEnabled(pronto && !edtStatistics->text().isEmpty());
    Lookup->setEnabled(pronto && !edtProperties->text().isEmpty());
    Apply->setEnabled(livre && aplicar_);
    const QTreeWidgetItem* usuario = lstUsers->currentItem();
    // A tree can keep a current item after its selection is cleared, so having a current item is
    // not enough for editing or deleting.
    const bool selecionado = usuario && usuario->isSelected();
    AddUser->setEnabled(pronto);
    EditUser->setEnabled(pronto && selecionado);
    // SYSDBA, Firebird's administrator account, cannot be deleted from here. Column 0 holds the
    // user name.
    DeleteUser->setEnabled(pronto && selecionado && usuario->text(0) != QLatin1String("SYSDBA"));
}

// Handles events of several children: focus leaving an editor stores its value, keys in the file
// grids move between cells, a viewport's resize repositions its editor, and a double click on the
// backup files opens the file dialog. Returning true keeps the event from the child; the rest goes
// on to QDialog.
bool TfrmAdminTool::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut) {
        // Opening the combo's own list is not leaving it.
        if (static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason) {
            if (objeto == cbBackupOptions) cbBackupOptionsExit();
            if (objeto == cbRestoreOptions) cbRestoreOptionsExit();
            if (objeto == cbValidateOptions) cbValidateOptionsExit();
            if (objeto == cbProperties) cbPropertiesExit();
            if (objeto == cbStats) cbStatsExit();
        }
    } else if (evento->type() == QEvent::KeyPress) {
        // A key the grid method used is swallowed here; otherwise the grid would act on it as well
        // and move a second time.
        for (QTableWidget* g : {sgBackupFiles, sgRestoreFiles, sgRestore})
            if (objeto == g && sgFilesKeyDown(g, static_cast<QKeyEvent*>(evento))) return true;
    } else if (evento->type() == QEvent::Resize) {
        // The editors follow their rows when the grids get their sizes.
        const struct {
            QTableWidget* grade;
            QLabel* painel;
            QComboBox* editor;
        } editores[] = {{sgBackupOptions, pnlBackupOption, cbBackupOptions},
                        {sgRestoreOptions, pnlRestoreOptionName, cbRestoreOptions},
                        {sgValidateOptions, pnlValidate, cbValidateOptions},
                        {sgStats, pnlStats, cbStats},
                        {sgProperties, pnlProperties, cbProperties}};
        // A filter sees the event before the viewport does, when the columns still have their old
        // widths. The zero timer places the editor after the new layout, and the lambda copies e
        // because the array is gone by then.
        for (const auto& e : editores)
            if (objeto == e.grade->viewport())
                QTimer::singleShot(0, this, [this, e] {
                    colocarEditor(e.grade, e.painel, e.editor->property("linha").toInt(), e.editor);
                });
    } else if (evento->type() == QEvent::MouseButtonDblClick &&
               objeto == sgRestoreFiles->viewport()) {
        platform::protegido([this] { sgRestoreFilesDblClick(); });
        // Swallowed so that the grid does not also open its own cell editor.
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- login ----

void TfrmAdminTool::LoginExecute() {
    TfrmLogin d(this);
    d.edtUserName->setText(UserName);
    d.edtPassword->setText(Password);
    // The opener gives a server name only for a remote database, hence TCP.
    if (!ServerName.isEmpty()) {
        d.edtServer->setText(ServerName);
        d.cbxProtocol->setCurrentText(QStringLiteral("TCP"));
    }
    auto campo = [](const QString& t) { return !t.trimmed().isEmpty(); };
    // With all four fields filled the login goes ahead without showing the dialog; a single blank
    // one, spaces included, brings it up. That lets the console opened from the main window use
    // the login already typed there.
    if (campo(d.edtServer->text()) && campo(d.cbxProtocol->currentText()) &&
        campo(d.edtUserName->text()) && campo(d.edtPassword->text())) {
        EntrarNoServidor(d.edtServer->text(), d.cbxProtocol->currentText(), d.edtPassword->text(),
                         d.edtUserName->text());
    } else if (exibirDialogo(d) == QDialog::Accepted) {
        EntrarNoServidor(d.edtServer->text(), d.cbxProtocol->currentText(), d.edtPassword->text(),
                         d.edtUserName->text());
    }
    AtualizarAcoes();
}

void TfrmAdminTool::LogoutExecute() {
    // Lowers the flag and nothing more. The services keep their server and params, which the next
    // EntrarNoServidor replaces.
    logado_ = false;
    AtualizarAcoes();
}

bool TfrmAdminTool::EntrarNoServidor(const QString& servidor, const QString& protocolo,
                                     const QString& senha, const QString& usuario) {
    // Settled before any service is touched, so an unknown protocol name leaves the current
    // settings as they were.
    const std::optional<ib::Protocol> p = ib::protocolFromName(protocolo);
    if (!p) {
        platform::dialogos().erro(QStringLiteral("Protocolo desconhecido: ") + protocolo);
        return false;
    }
    for (ib::Service* s : servicos()) {
        // Detached first, because server, protocol and login take effect at an attach. params is
        // replaced whole, so nothing of an earlier login stays behind.
        s->detach();
        s->serverName = servidor;
        s->protocol = *p;
        s->params = {QStringLiteral("user_name=") + usuario, QStringLiteral("password=") + senha};
    }
    protocolo_ = *p;
    servidor_ = servidor;
    // The console counts as logged in only once the server took the login:
    // reading its log is the first thing asked of it.
    try {
        srvLog.attach();
        // Comes after the attach: if that throws there is nothing to detach, and from here on
        // every way out detaches.
        const Desligar desligar{srvLog};
        srvLog.start();
        edLog->clear();
        QStringList linhas;
        while (!srvLog.eof()) {
            // Waits up to one second for a line and may come back without one, which is not the
            // end. eof is tested again after the wait, because that same call can be the one that
            // finds the end, and what it returned then is not a log line. Handling events each
            // time round keeps the window alive on a slow server.
            const std::optional<QString> l = srvLog.pollLine(std::chrono::seconds(1));
            if (l && !srvLog.eof()) linhas << *l;
            QCoreApplication::processEvents();
        }
        edLog->setPlainText(linhas.join(QLatin1Char('\n')));
    } catch (...) {
        // An earlier login does not survive a failed one: the services already hold the new server
        // and login.
        logado_ = false;
        AtualizarAcoes();
        platform::dialogos().erro(QStringLiteral("Não foi possível entrar no servidor.\r") +
                                  platform::mensagemDaExcecao(std::current_exception()));
        return false;
    }
    logado_ = true;
    AtualizarAcoes();
    // Guarded on its own, after logado_ is set: a user who may log in but cannot list the users
    // still gets the other tabs.
    platform::protegido([this] { CarregarUsuarios(); });
    AtualizarAcoes();
    return true;
}

// ---- option editors ----

void TfrmAdminTool::MostrarEditorDeOpcao(QTableWidget* grade, QLabel* painel, int linha, int coluna,
                                         QComboBox* editor) {
    Q_UNUSED(coluna);
    // The row is -1 when a grid has no current cell.
    if (linha < 0 || linha >= grade->rowCount()) return;
    painel->setText(texto(grade, linha, 0));
    const QString valor = texto(grade, linha, 1);
    // A value missing from the list gives -1 and is set as text instead. A typed page size of
    // 16384, for example, is not among 1024 to 8192 and would otherwise show as blank.
    const int i = editor->findText(valor, Qt::MatchExactly);
    editor->setCurrentIndex(i);
    if (i < 0) editor->setEditText(valor);
    // Records which row the editor now stands for; escreverOpcao reads it to know where the value
    // goes.
    editor->setProperty("linha", linha);
    // Scrolling comes before placing, since visualRect depends on the scroll position.
    grade->scrollToItem(grade->item(linha, 1));
    colocarEditor(grade, painel, linha, editor);
    // The value is stored when focus leaves the editor, so the editor must have the focus first.
    editor->setFocus();
}

void TfrmAdminTool::colocarEditor(QTableWidget* grade, QLabel* painel, int linha,
                                  QComboBox* editor) {
    const QRect nome = grade->visualRect(grade->model()->index(linha, 0));
    const QRect celulaValor = grade->visualRect(grade->model()->index(linha, 1));
    // One pixel is taken off each side so the grid lines stay visible: a cell 100 wide and 20 high
    // gives a widget of 98 by 18.
    painel->setGeometry(nome.adjusted(1, 1, -1, -1));
    editor->setGeometry(celulaValor.adjusted(1, 1, -1, -1));
    painel->show();
    editor->show();
}

void TfrmAdminTool::escreverOpcao(QTableWidget* grade, QComboBox* editor, bool qualquerTexto) {
    const QVariant v = editor->property("linha");
    // No row was assigned to this editor yet, so there is nowhere to write.
    if (!v.isValid()) return;
    const int linha = v.toInt();
    const QString t = editor->currentText();
    // Text outside the list is dropped and the cell keeps its previous value, unless the caller
    // accepts free text. The execute methods compare cells with exact words, so "Tru" must not get
    // into one.
    if (!qualquerTexto && editor->findText(t, Qt::MatchExactly) < 0) return;
    if (QTableWidgetItem* item = grade->item(linha, 1)) item->setText(t);
}

void TfrmAdminTool::sgBackupOptionsSelectCell(int linha, int coluna) {
    // Signals are blocked while the list is rebuilt, as clear and addItems change the current
    // index. The value is not lost: MostrarEditorDeOpcao takes it from the cell again.
    cbBackupOptions->blockSignals(true);
    cbBackupOptions->clear();
    // Rows follow the order given in montarBackup: 0 is the format, 3 and 4 are limbo transactions
    // and checksums, 6 is the verbose output, and the remaining ones are true or false.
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
    // Rows follow montarRestore: 0 is the page size, 5 the validity conditions, 6 the verbose
    // output, and the remaining ones are true or false.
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

void TfrmAdminTool::sgValidateOptionsSelectCell(int linha, int coluna) {
    MostrarEditorDeOpcao(sgValidateOptions, pnlValidate, linha, coluna, cbValidateOptions);
}

void TfrmAdminTool::cbValidateOptionsExit() {
    escreverOpcao(sgValidateOptions, cbValidateOptions, false);
}

void TfrmAdminTool::cbStatsExit() {
    // This grid has a single option, so the row is fixed and the "linha" property is not
    // consulted.
    if (QTableWidgetItem* item = sgStats->item(0, 1)) item->setText(cbStats->currentText());
}

void TfrmAdminTool::sgPropertiesSelectCell(int linha, int coluna) {
    if (linha < 0 || linha >= sgProperties->rowCount()) return;
    // Remembered because MostrarEditorDeOpcao runs after the signals are unblocked: setting the
    // row's value in the editor then calls cbPropertiesChange, which raises aplicar_. The old
    // value is put back afterwards, so selecting a row neither enables Apply nor cancels a change
    // still pending.
    const bool aplicar = aplicar_;
    cbProperties->blockSignals(true);
    cbProperties->clear();
    switch (linha) {
        case 0:
            cbProperties->addItems({"Enabled", "Disabled"});
            break;
        case 1:
            // The sweep interval is a free number, so the list stays empty and the value is typed.
            cbProperties->setEditText(texto(sgProperties, 1, 1));
            break;
        case 2:
            cbProperties->addItems({"1", "2", "3"});
            break;
        default:
            cbProperties->addItems({"True", "False"});
    }
    cbProperties->blockSignals(false);
    MostrarEditorDeOpcao(sgProperties, pnlProperties, linha, coluna, cbProperties);
    // Showing a row's value is not a change.
    aplicar_ = aplicar;
    AtualizarAcoes();
}

void TfrmAdminTool::cbPropertiesExit() {
    // Takes any text, since the sweep interval has no list. ApplyExecute does the checking: its
    // numbers go through numero, and a word it does not know in the other rows matches no branch
    // and sends nothing.
    escreverOpcao(sgProperties, cbProperties, true);
}

void TfrmAdminTool::cbPropertiesChange() {
    aplicar_ = true;
    AtualizarAcoes();
}

QString TfrmAdminTool::opcao(QTableWidget* grade, int linha) const {
    return texto(grade, linha, 1);
}

// ---- running a service ----

void TfrmAdminTool::emServico(const std::function<void()>& trabalho) {
    // Set before the work begins, because events handled between output lines could otherwise
    // start a second action or close the window in the middle of this one.
    ocupado_ = true;
    AtualizarAcoes();
    // Remembers the previous run's output window. If this run is cancelled before opening its own,
    // ultimaSaida still points to the old one, and the comparison keeps the cancel message out of
    // it.
    const QPointer<TfrmVerbose> anterior = ultimaSaida;
    platform::protegido([&] {
        platform::CursorDeEspera cursor(Qt::BusyCursor);
        try {
            trabalho();
        } catch (const TrabalhoCancelado&) {
            // The user's choice: this run's output window says so, no box.
            if (ultimaSaida && ultimaSaida != anterior)
                ultimaSaida->adicionar(QStringLiteral("Cancelado pelo usuário"));
        }
    });
    // Follows the guarded call, so the actions come back after a run that failed as well.
    ocupado_ = false;
    AtualizarAcoes();
}

TfrmVerbose* TfrmAdminTool::novaSaida() {
    // Each run gets its own window, so output from earlier runs is not overwritten. The user can
    // close it while the service is still read, which is why callers hold it in a QPointer.
    auto* s = new TfrmVerbose(this);
    s->show();
    ultimaSaida = s;
    return s;
}

void TfrmAdminTool::acompanhar(ib::Service& servico, TfrmVerbose* saida,
                               const std::function<void(const QString&)>& linha) {
    // A window closed early shows no more lines; the service still runs to its end.
    const QPointer<TfrmVerbose> janela(saida);
    AcompanharServico(servico, [&](const QString& l) {
        // The callback comes first and does not depend on the window: RestoreExecute finds the
        // closing line of a restore this way even when the user has closed the output.
        if (linha) linha(l);
        if (janela) janela->adicionar(l);
    });
}

void TfrmAdminTool::avisarFim(TfrmVerbose* saida, bool tinhaSaida, const QString& operacao) {
    // Speaks up only when an output window was opened and has since been closed. While it is open
    // the user sees the end there, and a run that had none finishes silently.
    if (tinhaSaida && !saida)
        platform::dialogos().informar(QStringLiteral("A operação \"%1\" terminou.").arg(operacao));
}

QString TfrmAdminTool::nomeNoServidor(const QString& banco) const {
    // Builds the connection string for a direct database connection. For server srv and path
    // C:\a.gdb, TCP gives srv:C:\a.gdb, SPX gives srv@C:\a.gdb and named pipes give
    // \\srv\C:\a.gdb; the local protocol uses the path alone. Services do not need it, because
    // they hold the server name separately. Passing both values to one arg call keeps a "%2"
    // inside the server name from being replaced.
    switch (protocolo_) {
        case ib::Protocol::TCP:
            return QStringLiteral("%1:%2").arg(servidor_, banco);
        case ib::Protocol::SPX:
            return QStringLiteral("%1@%2").arg(servidor_, banco);
        case ib::Protocol::NamedPipe:
            return QStringLiteral("\\\\%1\\%2").arg(servidor_, banco);
        case ib::Protocol::Local:
            break;
    }
    return banco;
}

// ---- backup and restore ----

void TfrmAdminTool::btnDatabaseLookupClick() {
    platform::OpcoesArquivo o;
    o.filtro = QStringLiteral("(*.gdb) InterBase Database|*.gdb|(*.*) All Files|*.*");
    o.extensaoPadrao = QStringLiteral("gdb");
    const QString escolhido = platform::dialogos().escolherArquivoParaAbrir(o);
    // A cancelled dialog returns an empty name and the field keeps its text.
    if (!escolhido.isEmpty()) edtBackupName->setText(escolhido);
}

void TfrmAdminTool::BackupExecute() {
    emServico([this] {
        // Clears any attachment left from before, so the attach below starts afresh with the
        // current login.
        srvBackup.detach();
        const Desligar desligar{srvBackup};
        srvBackup.attach();
        if (!srvBackup.attached()) return;
        QTableWidget* g = sgBackupOptions;
        // The grid's words are turned into flags by row number. Some flags are the reverse of
        // their row: "Garbage Collection" set to "False" turns noGarbageCollect on.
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
            // A blank size is passed as 0. A size that is not a number throws here, before start,
            // so no backup has begun.
            srvBackup.backupFiles.append({nome, tamanho.isEmpty() ? 0 : numero(tamanho)});
        }
        srvBackup.databaseName = edtBackupName->text();
        srvBackup.start();
        // Opened after start, so a request the server refuses leaves no empty window behind.
        TfrmVerbose* saida = srvBackup.verbose ? novaSaida() : nullptr;
        // The QPointer turns null if the window is closed during the run; the test of saida
        // further down only asks whether there was one.
        const QPointer<TfrmVerbose> janela(saida);
        acompanhar(srvBackup, saida);
        avisarFim(janela, saida != nullptr, QStringLiteral("Backup"));
    });
}

void TfrmAdminTool::RestoreExecute() {
    emServico([this] {
        srvRestore.detach();
        const Desligar desligar{srvRestore};
        srvRestore.attach();
        if (!srvRestore.attached()) return;
        QTableWidget* g = sgRestoreOptions;
        const bool substituir = opcao(g, 1) == QLatin1String("True");
        // Exactly one of replace and create is set. "Overwrite" set to "True" also sends the run
        // through restaurarNoLugar further down.
        srvRestore.replace = substituir;
        srvRestore.create = !substituir;
        srvRestore.oneAtATime = opcao(g, 2) == QLatin1String("True");
        // Reversed like some backup options: "Create Shadow Files" set to "False" turns noShadow
        // on.
        srvRestore.noShadow = opcao(g, 3) == QLatin1String("False");
        srvRestore.deactivateIndexes = opcao(g, 4) == QLatin1String("True");
        srvRestore.noValidity = opcao(g, 5) == QLatin1String("Ignore");
        const bool mostrar = opcao(g, 6) == QLatin1String("To Screen");
        srvRestore.useAllSpace = opcao(g, 7) == QLatin1String("True");
        // The page size row accepts typed text, so it is checked here; anything but a whole number
        // throws before the service starts.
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
        // Leaves before databaseFiles is set: the replacing path hands the list to
        // RestaurarNoLugar, which restores under other names first.
        if (substituir) {
            restaurarNoLugar(arquivos, mostrar);
            return;
        }
        srvRestore.databaseFiles = arquivos;
        // Asked for always: only the last line tells a complete restore.
        srvRestore.verbose = true;
        srvRestore.start();
        TfrmVerbose* saida = mostrar ? novaSaida() : nullptr;
        const QPointer<TfrmVerbose> janela(saida);
        bool completa = false;
        acompanhar(srvRestore, saida,
                   [&](const QString& l) { completa = completa || FimDaRestauracao(l); });
        // Comes before the notice that the operation ended, so an incomplete restore ends in the
        // error and not in that notice.
        ConferirRestauracao(completa);
        avisarFim(janela, saida != nullptr, QStringLiteral("Restore"));
    });
}

// Overwriting restores into new files beside the old ones and puts them in
// place only once the restore is complete, so a failed one leaves the
// database as it was.
void TfrmAdminTool::restaurarNoLugar(const QList<ib::DatabaseFile>& arquivos, bool mostrar) {
    // Checked before a window opens or a service starts, since there would be nothing to replace.
    if (arquivos.isEmpty()) throw ib::Error(QStringLiteral("Nenhum arquivo de banco de dados."));
    // Replacing ends in renames done by this program, which need the files on this machine; the
    // local protocol and a loopback server name both meet that.
    if (protocolo_ != ib::Protocol::Local && !ServidorDestaMaquina(servidor_))
        throw ib::Error(QStringLiteral("A restauração sobre um banco existente troca os seus "
                                       "arquivos e só é feita em bancos desta máquina; execute-a "
                                       "no servidor %1.")
                            .arg(servidor_));
    // Opened before the call, because RestaurarNoLugar starts the service and follows it to the
    // end by itself.
    TfrmVerbose* saida = mostrar ? novaSaida() : nullptr;
    const QPointer<TfrmVerbose> janela(saida);
    const QStringList antes = RestaurarNoLugar(
        srvRestore, arquivos, protocolo_ == ib::Protocol::Local ? QString() : servidor_,
        srvRestore.params, QStringLiteral(".novo-da-restauracao"),
        QStringLiteral(".antes-da-restauracao"), [&](const QString& l) {
            if (janela) janela->adicionar(l);
        });
    // The list is empty when no old file existed, and there is then no kept copy to report.
    if (janela && !antes.isEmpty())
        janela->adicionar(QStringLiteral("Banco anterior guardado em ") +
                          antes.join(QStringLiteral(", ")));
    avisarFim(janela, saida != nullptr, QStringLiteral("Restore"));
}

void TfrmAdminTool::sgRestoreFilesDblClick() {
    // The dialog shows this machine's files, while the service opens the paths on its server; the
    // two agree only under the local protocol.
    if (protocolo_ != ib::Protocol::Local) {
        platform::dialogos().mensagem(QStringLiteral("Can Only broswe local machine"));
        return;
    }
    platform::OpcoesArquivo o;
    o.filtro = QStringLiteral("Backup files (*.gbk)|*.gbk|All files (*.*)|*.*");
    o.filtroInicial = 0;
    const QStringList escolhidos = platform::dialogos().escolherArquivosParaAbrir(o);
    if (escolhidos.isEmpty()) return;
    // The grid grows when needed and does not shrink: choosing 13 files with 11 rows present makes
    // it 13.
    if (sgRestoreFiles->rowCount() < escolhidos.size())
        sgRestoreFiles->setRowCount(static_cast<int>(escolhidos.size()));
    for (int i = 0; i < escolhidos.size(); ++i)
        sgRestoreFiles->setItem(i, 0, new QTableWidgetItem(escolhidos[i]));
}

bool TfrmAdminTool::sgFilesKeyDown(QTableWidget* grade, QKeyEvent* tecla) {
    // Ctrl+Tab moves on from any cell, Enter only from one that has text. In a grid of two columns
    // the path is (0,0), (0,1), (1,0) and so on; a grid of one column goes straight down. The
    // result tells eventFilter whether the key was used.
    const bool ctrlTab = tecla->key() == Qt::Key_Tab && (tecla->modifiers() & Qt::ControlModifier);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    const int linha = grade->currentRow(), coluna = grade->currentColumn();
    // Without a current cell both numbers are -1 and the key is left to the grid.
    if (linha < 0 || coluna < 0) return false;
    if (!ctrlTab && !(enter && !texto(grade, linha, coluna).isEmpty())) return false;
    if (coluna < grade->columnCount() - 1) {
        grade->setCurrentCell(linha, coluna + 1);
    } else {
        // The new row has to exist before setCurrentCell can move to it.
        if (linha == grade->rowCount() - 1) grade->insertRow(grade->rowCount());
        grade->setCurrentCell(linha + 1, 0);
    }
    return true;
}

// ---- users ----

void TfrmAdminTool::CarregarUsuarios() {
    srvUsers.detach();
    const Desligar desligar{srvUsers};
    srvUsers.attach();
    // Read in full before the list is cleared, so an error from the server leaves the users
    // already shown in place.
    const QList<ib::UserRecord> usuarios = srvUsers.displayUsers();
    lstUsers->setUpdatesEnabled(false);
    lstUsers->clear();
    for (const ib::UserRecord& u : usuarios) {
        auto* item = new QTreeWidgetItem(lstUsers);
        // Column 0 is what EditUserExecute, DeleteUserExecute and the SYSDBA test read as the user
        // name.
        item->setText(0, u.userName);
        item->setText(
            1, u.firstName + QLatin1Char(' ') + u.middleName + QLatin1Char(' ') + u.lastName);
    }
    lstUsers->setUpdatesEnabled(true);
    AtualizarAcoes();
}

void TfrmAdminTool::AddUserExecute() {
    TfrmUserInformation d(this, srvUsers);
    d.Configurar(QString());
    // The list is read from the server again only when the dialog was accepted; a cancelled one
    // costs no round trip.
    if (exibirDialogo(d) == QDialog::Accepted) CarregarUsuarios();
}

void TfrmAdminTool::EditUserExecute() {
    const QTreeWidgetItem* item = lstUsers->currentItem();
    if (!item) return;
    TfrmUserInformation d(this, srvUsers);
    // Opens the same dialog as AddUserExecute, here with the selected user's name.
    d.Configurar(item->text(0));
    if (exibirDialogo(d) == QDialog::Accepted) CarregarUsuarios();
}

void TfrmAdminTool::DeleteUserExecute() {
    const QTreeWidgetItem* item = lstUsers->currentItem();
    if (!item) return;
    if (!platform::dialogos().confirmar(
            QStringLiteral("Are you certain you wish to delete this user?")))
        return;
    {
        // The inner block ends the guard, so srvUsers is detached before CarregarUsuarios attaches
        // it again.
        srvUsers.detach();
        const Desligar desligar{srvUsers};
        srvUsers.attach();
        // deleteUser takes no argument and works on the name set here.
        srvUsers.userName = item->text(0);
        srvUsers.deleteUser();
    }
    CarregarUsuarios();
}

// ---- validation, statistics, properties ----

QStringList TfrmAdminTool::lerLog() {
    // Reads the whole log as it stands now. ValidateExecute calls it before and after its run and
    // compares the lengths. It uses srvLog, so srvValidate can stay attached meanwhile.
    srvLog.detach();
    const Desligar desligar{srvLog};
    srvLog.attach();
    srvLog.start();
    return srvLog.readAllLines();
}

void TfrmAdminTool::ValidateExecute() {
    emServico([this] {
        srvValidate.detach();
        const Desligar desligar{srvValidate};
        srvValidate.attach();
        if (!srvValidate.attached()) return;
        const QString banco = edtValidate->text();
        // The service runs on the server, which takes the path as it sees it.
        srvValidate.databaseName = banco;
        srvValidate.mode = ib::ValidationService::Mode::Repair;
        srvValidate.validateDb = true;
        srvValidate.full = opcao(sgValidateOptions, 0) == QLatin1String("True");
        srvValidate.checkDb = opcao(sgValidateOptions, 1) == QLatin1String("True");
        srvValidate.ignoreChecksum = opcao(sgValidateOptions, 2) == QLatin1String("True");
        srvValidate.sweepDb = false;
        // Firebird 3 writes what this validation finds to the server's log.
        std::optional<QStringList> logAntes;
        try {
            // Failing to read the log does not stop the validation: logAntes stays empty and the
            // comparison afterwards is skipped.
            logAntes = lerLog();
        } catch (const ib::Error&) {
        }
        srvValidate.start();
        QCoreApplication::processEvents();
        TfrmVerbose* saida = novaSaida();
        const QPointer<TfrmVerbose> janela(saida);
        saida->adicionar(QStringLiteral("Database - ") + banco);
        acompanhar(srvValidate, saida);
        // What follows only adds to the output window, so once the user has closed it a short
        // notice is enough.
        if (!janela) {
            avisarFim(janela, true, QStringLiteral("Validação"));
            return;
        }
        janela->adicionar(QString());
        // What the log got from this run: its entries that name this database.
        QStringList doLog;
        if (logAntes) {
            try {
                const QStringList depois = lerLog();
                QStringList entrada;
                // An entry is a line that starts at the margin plus the indented lines after it.
                // The whole entry is kept if the database path occurs anywhere in it, because the
                // path and the findings can stand on different lines.
                auto fecharEntrada = [&] {
                    if (entrada.join(QLatin1Char('\n')).contains(banco)) doLog << entrada;
                    entrada.clear();
                };
                // Starts at the first line the earlier reading did not have: with 200 lines before
                // and 212 now, it looks at the last 12. If the log has become shorter, mid returns
                // nothing.
                for (const QString& l : depois.mid(logAntes->size())) {
                    if (!l.startsWith(QLatin1Char('\t')) && !l.startsWith(QLatin1Char(' ')))
                        fecharEntrada();
                    entrada << l;
                }
                // No further line at the margin follows the last entry, so it is closed here.
                fecharEntrada();
            } catch (const ib::Error&) {
            }
        }
        static const QRegularExpression fim(QStringLiteral("Validation finished: (\\d+) errors"));
        bool comErros = false;
        for (const QString& l : doLog) {
            // A line ending in "Validation finished: 3 errors" captures 3 and sets comErros; with
            // 0 errors it matches but leaves the flag down.
            const QRegularExpressionMatch m = fim.match(l);
            if (m.hasMatch() && m.captured(1).toInt() > 0) comErros = true;
        }
        // The title and the blank line make two, so a count of 2 means the service itself printed
        // nothing. The log must also be free of errors before the message may say so.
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
        srvStats.detach();
        const Desligar desligar{srvStats};
        srvStats.attach();
        if (!srvStats.attached()) return;
        const QString banco = edtStatistics->text();
        srvStats.databaseName = banco;
        const int escolha = cbStats->currentIndex();
        // At most one of these flags is set. Index 0, "All Options", leaves them all false.
        srvStats.dataPages = escolha == 1;
        srvStats.dbLog = escolha == 2;
        srvStats.headerPages = escolha == 3;
        srvStats.indexPages = escolha == 4;
        srvStats.systemRelations = escolha == 5;
        srvStats.start();
        TfrmVerbose* saida = novaSaida();
        const QPointer<TfrmVerbose> janela(saida);
        saida->adicionar(QStringLiteral("Database Stats - ") + banco);
        // Follows the service directly instead of through acompanhar, because the lines are
        // trimmed before they are shown.
        AcompanharServico(srvStats, [&](const QString& l) {
            if (janela) janela->adicionar(l.trimmed());
        });
        if (janela)
            janela->adicionar(QStringLiteral("Done"));
        else
            avisarFim(janela, true, QStringLiteral("Estatisticas"));
    });
}

void TfrmAdminTool::LookupExecute() {
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    if (dbProperties.connected()) dbProperties.close();
    // The direct connection needs the server in its name, while srvConfig gets the path alone.
    // Both names stay set after this method: ApplyExecute uses them and does not read the field
    // again, so it changes the database that was last looked up.
    dbProperties.databaseName = nomeNoServidor(edtProperties->text());
    srvConfig.databaseName = edtProperties->text();
    dbProperties.params = srvConfig.params;
    dbProperties.sqlDialect = 1;
    // Placed before open, so an error in any of the reads below still closes the connection.
    const Fechar fechar{dbProperties};
    dbProperties.open();
    // The two queries further down run inside this transaction.
    trProperties.start();
    const ib::DatabaseInfo info = ib::DatabaseInfo::read(dbProperties);
    stxPageSize->setText(QString::number(info.pageSize));
    stxDBPages->setText(QString::number(info.pagesAllocated));
    // Rows are those of montarPropriedades: 0 forced writes, 1 sweep interval, 2 dialect, 3 read
    // only. gradeDeOpcoes gave each cell an item, so none of these pointers is null.
    sgProperties->item(1, 1)->setText(QString::number(info.sweepInterval));
    sgProperties->item(0, 1)->setText(info.forcedWrites ? QStringLiteral("Enabled")
                                                        : QStringLiteral("Disabled"));
    sgProperties->item(3, 1)->setText(info.readOnly ? QStringLiteral("True")
                                                    : QStringLiteral("False"));
    sgProperties->item(2, 1)->setText(QString::number(info.sqlDialect));
    lvSecondaryFiles->clear();
    {
        ib::Query sqlFiles(&dbProperties, &trProperties);
        // RDB$FILES lists shadow files too; the condition on the shadow number leaves just the
        // database's own secondary files, in their sequence.
        sqlFiles.setSql(
            QStringLiteral("SELECT RDB$FILE_NAME, RDB$FILE_START FROM RDB$FILES \n"
                           "WHERE RDB$SHADOW_NUMBER IS NULL OR RDB$SHADOW_NUMBER < 1 \n"
                           "ORDER BY RDB$FILE_SEQUENCE ASC"));
        sqlFiles.open();
        for (; !sqlFiles.eof(); sqlFiles.next()) {
            auto* item = new QTreeWidgetItem(lvSecondaryFiles);
            item->setText(0, sqlFiles.asString(0).trimmed());
            item->setText(1, sqlFiles.asString(1));
        }
        sqlFiles.close();
    }
    {
        ib::Query sqlOwner(&dbProperties, &trProperties);
        // The owner of the system table RDB$DATABASE is shown as the owner of the database.
        // Firebird pads such names with spaces, hence the trim.
        sqlOwner.setSql(
            QStringLiteral("SELECT RDB$OWNER_NAME FROM RDB$RELATIONS \n"
                           "WHERE RDB$RELATION_NAME = 'RDB$DATABASE'"));
        sqlOwner.open();
        stxDBOwner->setText(sqlOwner.eof() ? QString() : sqlOwner.asString(0).trimmed());
        sqlOwner.close();
    }
    // Both queries are closed and out of scope by now, so the transaction can end before its
    // connection does.
    trProperties.commit();
    dbProperties.close();
    const bool aplicar = aplicar_;
    // Writing to a cell does not change the editor lying over it, so the current row is selected
    // again to show the value just read.
    sgPropertiesSelectCell(cbProperties->property("linha").toInt(), 1);
    aplicar_ = aplicar;
    AtualizarAcoes();
}

void TfrmAdminTool::ApplyExecute() {
    emServico([this] {
        // Collects the names of the properties this run asks the server to change; one already at
        // the wanted value is not added.
        pedidosAplicados.clear();
        srvConfig.detach();
        const Desligar desligar{srvConfig};
        srvConfig.attach();
        ib::DatabaseInfo atual;
        {
            // The block closes this connection before any change is requested, since switching the
            // access mode needs the database free of other connections.
            const Fechar fechar{dbProperties};
            dbProperties.open();
            atual = ib::DatabaseInfo::read(dbProperties);
        }
        if (!srvConfig.attached()) return;
        const QString somenteLeitura = opcao(sgProperties, 3);
        if (somenteLeitura == QLatin1String("False") && atual.readOnly) {
            srvConfig.setAccessMode(ib::ConfigService::AccessMode::ReadWrite);
            pedidosAplicados << QStringLiteral("Read Only");
        } else if (somenteLeitura == QLatin1String("True") && !atual.readOnly) {
            srvConfig.setAccessMode(ib::ConfigService::AccessMode::ReadOnly);
            pedidosAplicados << QStringLiteral("Read Only");
        }
        QCoreApplication::processEvents();
        // A blank or non-numeric cell throws here and ends the run. Requests are sent one at a
        // time, so one already made above stays in effect.
        const long long varredura = numero(opcao(sgProperties, 1));
        // Compared with what the database reports now, not with what LookupExecute showed: a cell
        // of 20000 against a current 20000 sends nothing.
        if (varredura != atual.sweepInterval) {
            srvConfig.setSweepInterval(static_cast<int>(varredura));
            pedidosAplicados << QStringLiteral("Sweep Interval");
        }
        QCoreApplication::processEvents();
        const long long dialeto = numero(opcao(sgProperties, 2));
        if (dialeto != atual.sqlDialect) {
            srvConfig.setSqlDialect(static_cast<int>(dialeto));
            pedidosAplicados << QStringLiteral("Database Dialect");
        }
        QCoreApplication::processEvents();
        const QString escrita = opcao(sgProperties, 0);
        // A cell holding neither word, or the word for the current state, sends no request.
        if (escrita == QLatin1String("Enabled") && !atual.forcedWrites) {
            srvConfig.setWriteMode(ib::ConfigService::WriteMode::Sync);
            pedidosAplicados << QStringLiteral("Forced Writes");
        } else if (escrita == QLatin1String("Disabled") && atual.forcedWrites) {
            srvConfig.setWriteMode(ib::ConfigService::WriteMode::Async);
            pedidosAplicados << QStringLiteral("Forced Writes");
        }
        // An error skips this line, so Apply stays enabled and the user can correct the value and
        // try again.
        aplicar_ = false;
    });
}

// ---- opening ----

std::unique_ptr<TfrmAdminTool> AbrirConsole(TFPrincipal& janela) {
    // The caller owns the console through the pointer although the main window is its parent;
    // destroying it first is fine, as Qt then removes it from the parent's children.
    auto console = std::make_unique<TfrmAdminTool>(&janela);
    const QString banco = janela.EDBanco->text();
    QString caminho = banco, servidor;
    // A numeric address before the colon is a server; anything else (a path,
    // a host name) is taken whole as the database.
    const int doisPontos = static_cast<int>(banco.indexOf(QLatin1Char(':')));
    // Only the first character is tested for a digit. "10srv:C:\a.gdb" splits at the first colon
    // into server 10srv and path C:\a.gdb, and the drive's own colon stays in the path. "C:\a.gdb"
    // begins with a letter and is taken whole.
    if (!banco.isEmpty() && banco[0] >= QLatin1Char('0') && banco[0] <= QLatin1Char('9') &&
        doisPontos >= 0) {
        caminho = banco.mid(doisPontos + 1).trimmed();
        servidor = banco.left(doisPontos).trimmed();
    }
    for (QLineEdit* e : {console->edtValidate, console->edtStatistics, console->edtProperties})
        e->setText(caminho);
    // LoginExecute reads these three when the console is first shown, so they have to be set
    // before the caller shows it.
    console->ServerName = servidor;
    console->UserName = janela.EDUsuario->text();
    console->Password = janela.EDSenha->text();
    return console;
}
