/*
 * Builds the page that lists the server's users, and carries out listing, adding, editing and
 * deleting them. Listing and deleting run through NoServidor on a copy of srvUsers, while the add
 * and edit dialog is given srvUsers itself. After an accepted dialog or a deletion,
 * CarregarUsuarios refills the whole list from the server instead of patching one row. Column 0
 * ties the parts together: edit and delete take the user name from it.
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
    // The three actions must exist before this page is built, because the buttons are tied to them
    // here.
    ligarBotao(btnAdd, AddUser);
    ligarBotao(btnEdit, EditUser);
    ligarBotao(btnDelete, DeleteUser);
}

// ---- users ----

void TfrmAdminTool::CarregarUsuarios() {
    // Read on the worker by a copy of the service: a server that does not
    // answer is left with "Cancelar", the list as it was.
    const auto s = copiaDe<ib::SecurityService>(srvUsers);
    // Shared ownership keeps the result alive for the worker even when this method has stopped
    // waiting for it.
    const auto lidos = std::make_shared<QList<ib::UserRecord>>();
    NoServidor([s, lidos] {
        s->attach();
        *lidos = s->displayUsers();
        s->detach();
    });
    // Repainting is held back until all rows are in; the tree itself keeps them sorted.
    lstUsers->setUpdatesEnabled(false);
    lstUsers->clear();
    for (const ib::UserRecord& u : *lidos) {
        // The constructor already inserts the row into the tree, which then owns it.
        auto* item = new QTreeWidgetItem(lstUsers);
        item->setText(0, u.userName);
        item->setText(
            1, u.firstName + QLatin1Char(' ') + u.middleName + QLatin1Char(' ') + u.lastName);
    }
    lstUsers->setUpdatesEnabled(true);
    // clear() also dropped the current row, which edit and delete depend on.
    AtualizarAcoes();
}

void TfrmAdminTool::AddUserExecute() {
    TfrmUserInformation d(this, srvUsers);
    // The null name sets the dialog up for a new user; EditUserExecute passes an existing one.
    d.Configurar(QString());
    if (exibirDialogo(d) == QDialog::Accepted) CarregarUsuarios();
}

void TfrmAdminTool::EditUserExecute() {
    const QTreeWidgetItem* item = lstUsers->currentItem();
    if (!item) return;
    TfrmUserInformation d(this, srvUsers);
    d.Configurar(item->text(0));
    if (exibirDialogo(d) == QDialog::Accepted) CarregarUsuarios();
}

void TfrmAdminTool::DeleteUserExecute() {
    const QTreeWidgetItem* item = lstUsers->currentItem();
    if (!item) return;
    if (!platform::dialogos().confirmar(
            QStringLiteral("Are you certain you wish to delete this user?")))
        return;
    const auto s = copiaDe<ib::SecurityService>(srvUsers);
    // The name goes on the copy, so srvUsers keeps its own, and it is read here because widgets
    // belong to the interface thread.
    s->userName = item->text(0);
    NoServidor([s] {
        s->attach();
        s->deleteUser();
        s->detach();
    });
    CarregarUsuarios();
}
