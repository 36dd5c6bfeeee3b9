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
#include <atomic>
#include <memory>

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
    sgProperties = gradeDeOpcoes(tsProperties, "sgProperties",
                                 {{"Forced Writes", ""},
                                  {"Sweep Interval", ""},
                                  {"Database Dialect", ""},
                                  {"Read Only", ""}},
                                 cbProperties->sizeHint().height());
    sgProperties->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgProperties->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgProperties->setMinimumHeight(4 * cbProperties->sizeHint().height() + 4);
    cbProperties->setParent(sgProperties->viewport());
    pnlProperties = painelDeOpcao(sgProperties->viewport(), QStringLiteral("Forced Writes"));
    cbProperties->addItems({QStringLiteral("Enabled"), QStringLiteral("Disabled")});
    // Nothing is known of the database before a lookup.
    cbProperties->setCurrentIndex(-1);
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
    connect(cbProperties, &QComboBox::editTextChanged, this, [this] { cbPropertiesChange(); });
}

void TfrmAdminTool::sgPropertiesSelectCell(int linha, int coluna) {
    if (linha < 0 || linha >= sgProperties->rowCount()) return;
    const bool aplicar = aplicar_;
    cbProperties->blockSignals(true);
    cbProperties->clear();
    switch (linha) {
        case 0:
            cbProperties->addItems({"Enabled", "Disabled"});
            break;
        case 1:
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
    escreverOpcao(sgProperties, cbProperties, true);
}

void TfrmAdminTool::cbPropertiesChange() {
    aplicar_ = true;
    AtualizarAcoes();
}

namespace {

// What a lookup reads, off the interface thread.
struct Propriedades {
    ib::DatabaseInfo info;
    QList<QPair<QString, QString>> secundarios;  // file, start page
    QString dono;
};

// Opens the database on the worker with a connection the work owns (dialect 1,
// as the page's connection), and reads what `ler` asks.
void lerPropriedades(const QString& nome, const QStringList& login,
                     const std::function<void(ib::Database&, ib::Transaction&)>& ler) {
    NoServidor([nome, login, ler] {
        ib::Database db;
        db.databaseName = nome;
        db.params = login;
        db.sqlDialect = 1;
        db.open();
        {
            ib::Transaction tr(&db);
            tr.start();
            ler(db, tr);
            tr.commit();
        }
        db.close();
    });
}

}  // namespace

void TfrmAdminTool::LookupExecute() {
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    srvConfig.databaseName = edtProperties->text();
    srvConfig.confirmLogin();
    const auto lido = std::make_shared<Propriedades>();
    ocupado_ = true;
    AtualizarAcoes();
    try {
        lerPropriedades(nomeNoServidor(edtProperties->text()), srvConfig.params,
                        [lido](ib::Database& db, ib::Transaction& tr) {
                            lido->info = ib::DatabaseInfo::read(db);
                            ib::Query sqlFiles(&db, &tr);
                            sqlFiles.setSql(QStringLiteral(
                                "SELECT RDB$FILE_NAME, RDB$FILE_START FROM RDB$FILES \n"
                                "WHERE RDB$SHADOW_NUMBER IS NULL OR RDB$SHADOW_NUMBER < 1 \n"
                                "ORDER BY RDB$FILE_SEQUENCE ASC"));
                            sqlFiles.open();
                            for (; !sqlFiles.eof(); sqlFiles.next())
                                lido->secundarios.append(
                                    {sqlFiles.asString(0).trimmed(), sqlFiles.asString(1)});
                            sqlFiles.close();
                            ib::Query sqlOwner(&db, &tr);
                            sqlOwner.setSql(
                                QStringLiteral("SELECT RDB$OWNER_NAME FROM RDB$RELATIONS \n"
                                               "WHERE RDB$RELATION_NAME = 'RDB$DATABASE'"));
                            sqlOwner.open();
                            lido->dono =
                                sqlOwner.eof() ? QString() : sqlOwner.asString(0).trimmed();
                            sqlOwner.close();
                        });
    } catch (...) {
        ocupado_ = false;
        AtualizarAcoes();
        throw;
    }
    ocupado_ = false;
    const ib::DatabaseInfo& info = lido->info;
    stxPageSize->setText(QString::number(info.pageSize));
    stxDBPages->setText(QString::number(info.pagesAllocated));
    sgProperties->item(1, 1)->setText(QString::number(info.sweepInterval));
    sgProperties->item(0, 1)->setText(info.forcedWrites ? QStringLiteral("Enabled")
                                                        : QStringLiteral("Disabled"));
    sgProperties->item(3, 1)->setText(info.readOnly ? QStringLiteral("True")
                                                    : QStringLiteral("False"));
    sgProperties->item(2, 1)->setText(QString::number(info.sqlDialect));
    lvSecondaryFiles->clear();
    for (const auto& [arquivo, inicio] : lido->secundarios) {
        auto* item = new QTreeWidgetItem(lvSecondaryFiles);
        item->setText(0, arquivo);
        item->setText(1, inicio);
    }
    stxDBOwner->setText(lido->dono);
    const bool aplicar = aplicar_;
    sgPropertiesSelectCell(cbProperties->property("linha").toInt(), 1);
    aplicar_ = aplicar;
    AtualizarAcoes();
}

void TfrmAdminTool::ApplyExecute() {
    emServico([this] {
        pedidosAplicados.clear();
        // Every number is read before anything is asked: a row that is no
        // number changes nothing.
        const QString somenteLeitura = opcao(sgProperties, 3);
        const QString escrita = opcao(sgProperties, 0);
        const long long varredura = numero(opcao(sgProperties, 1));
        const long long dialeto = numero(opcao(sgProperties, 2));
        const auto c = copiaDe<ib::ConfigService>(srvConfig);
        const auto atual = std::make_shared<ib::DatabaseInfo>();
        lerPropriedades(
            nomeNoServidor(srvConfig.databaseName), c->params,
            [atual](ib::Database& db, ib::Transaction&) { *atual = ib::DatabaseInfo::read(db); });
        // A read-only database takes no other change: going read-write comes
        // first, going read-only last.
        using Pedido = std::pair<QString, std::function<void(ib::ConfigService&)>>;
        QList<Pedido> pedidos;
        if (somenteLeitura == QLatin1String("False") && atual->readOnly)
            pedidos.append({QStringLiteral("Read Only"), [](ib::ConfigService& s) {
                                s.setAccessMode(ib::ConfigService::AccessMode::ReadWrite);
                            }});
        if (varredura != atual->sweepInterval)
            pedidos.append({QStringLiteral("Sweep Interval"), [varredura](ib::ConfigService& s) {
                                s.setSweepInterval(static_cast<int>(varredura));
                            }});
        if (dialeto != atual->sqlDialect)
            pedidos.append({QStringLiteral("Database Dialect"), [dialeto](ib::ConfigService& s) {
                                s.setSqlDialect(static_cast<int>(dialeto));
                            }});
        if (escrita == QLatin1String("Enabled") && !atual->forcedWrites)
            pedidos.append({QStringLiteral("Forced Writes"), [](ib::ConfigService& s) {
                                s.setWriteMode(ib::ConfigService::WriteMode::Sync);
                            }});
        else if (escrita == QLatin1String("Disabled") && atual->forcedWrites)
            pedidos.append({QStringLiteral("Forced Writes"), [](ib::ConfigService& s) {
                                s.setWriteMode(ib::ConfigService::WriteMode::Async);
                            }});
        if (somenteLeitura == QLatin1String("True") && !atual->readOnly)
            pedidos.append({QStringLiteral("Read Only"), [](ib::ConfigService& s) {
                                s.setAccessMode(ib::ConfigService::AccessMode::ReadOnly);
                            }});
        c->databaseName = srvConfig.databaseName;
        const auto feitos = std::make_shared<std::atomic<int>>(0);
        try {
            NoServidor([c, pedidos, feitos] {
                c->attach();
                for (const Pedido& p : pedidos) {
                    p.second(*c);
                    ++*feitos;
                }
                c->detach();
            });
        } catch (...) {
            for (int i = 0; i < *feitos; ++i) pedidosAplicados << pedidos[i].first;
            throw;
        }
        for (const Pedido& p : pedidos) pedidosAplicados << p.first;
        aplicar_ = false;
    });
}
