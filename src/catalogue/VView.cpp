/*
 * Rebuilds a view's definition as a script from the system tables, lists the relations it reads,
 * and loads its rows only when their tab is opened. Showing and activating the window both lead to
 * FormActivate, which has lerView read the catalogue on the worker and then fills the widgets.
 * TIBView.tableName must be set before that, as the catalogue queries and the data tab both work
 * from it. lendo_ keeps a second activation out during the read, and construida_ ends the reading
 * once it has succeeded.
 */
#include "catalogue/VView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/ComandosObjetos.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/Objetos.h"
#include "ib/Identifier.h"
#include "platform/Aplicacao.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoEditor.h"
#include "workspace/Trabalho.h"

// Shared with the trigger window, so that both show their source in the editor's look.
void CoresDoEditor(QWidget* alvo) {
    Servico<ServicoEditor>::obter().VestirComoEditor(*alvo, true);
}

// Both datasets use the connection service's transaction, so this window has none of its own to
// end when it closes.
TFVView::TFVView(QWidget* parent)
    : QWidget(parent, Qt::Window),
      TIBView(&Servico<ServicoConexao>::obter().Banco(),
              &Servico<ServicoConexao>::obter().Transacao()),
      QCamposView(&Servico<ServicoConexao>::obter().Banco(),
                  &Servico<ServicoConexao>::obter().Transacao()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NomeUnicoDeJanela(QStringLiteral("FVView")));
    setWindowTitle(QStringLiteral("FVView"));
    resize(696, 480);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    RView = new QTextEdit();
    RView->setObjectName(QStringLiteral("RView"));
    RView->setAcceptRichText(false);
    RView->setLineWrapMode(QTextEdit::NoWrap);
    RView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PageControl1->addTab(RView, QStringLiteral("Script"));
    DBGrid1 = new QTableView();
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // A view is shown, not edited: most views cannot take rows back.
    DSTIBView = new ModeloTabela(&TIBView, false, this);
    DBGrid1->setModel(DSTIBView);
    PageControl1->addTab(DBGrid1, QStringLiteral("Dados"));
    LKDependentes = new QListWidget();
    LKDependentes->setObjectName(QStringLiteral("LKDependentes"));
    PageControl1->addTab(LKDependentes, QStringLiteral("Dependentes"));
    raiz->addWidget(PageControl1);
    // FormCreate: the script page first.
    PageControl1->setCurrentIndex(0);
    // Connected after the pages are in place, so that adding them and choosing the first does not
    // call the handler.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { ProtegidoNaConexao([this] { PageControl1Change(); }); });
}

void TFVView::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    FormActivate();
}

void TFVView::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // The event comes when the window gains activation and also when it loses it; only the gain
    // counts.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFVView::FormActivate() {
    if (lendo_) return;
    // Work on the connection is under way: the window is built when it ends.
    if (TrabalhoEmAndamento()) {
        // Tries again every 200 ms while the window stays active. Once it is inactive the chain
        // stops, and the next activation starts it anew. With `this` as context, the timer cannot
        // fire after the window is gone.
        QTimer::singleShot(200, this, [this] {
            if (isActiveWindow()) FormActivate();
        });
        return;
    }
    // Without the connection (it was lost) there is nothing to read: the window
    // is built on an activation once connected again.
    if (!construida_ && QCamposView.database() && QCamposView.database()->connected()) {
        lendo_ = true;
        ProtegidoNaConexao([this] {
            // Clears lendo_ on every way out, an exception included. After a failed or cancelled
            // read construida_ is still false, so the next activation reads again.
            struct Fim {
                bool& lendo;
                ~Fim() { lendo = false; }
            } fim{lendo_};
            const LeituraView leitura = lerView();
            RView->clear();
            RView->setPlainText(leitura.script);
            LKDependentes->clear();
            LKDependentes->addItems(leitura.dependentes);
            // Set last, when the script and the list are both in place.
            construida_ = true;
        });
    }
    // Outside the condition above, so an activation that reads nothing still dresses the script in
    // the editor's current look.
    CoresDoEditor(RView);
}

// Runs three catalogue queries in turn on the one QCamposView, which is closed before each new
// statement and after the last. It returns plain data, because the worker must not touch widgets.
TFVView::LeituraView TFVView::lerView() {
    const QString v = TIBView.tableName.trimmed();
    LeituraView r;
    // On the worker, with "Cancelar"; the widgets are filled by the caller.
    ExecutarTrabalho(
        [&] {
            // The columns in their declared order: the script names them in that order.
            QCamposView.close();
            QCamposView.setSql(
                QStringLiteral("SELECT RDB$FIELD_NAME, RDB$FIELD_ID \n"
                               " FROM RDB$RELATION_FIELDS \n"
                               "  WHERE RDB$RELATION_NAME = :TABELA \n"
                               "  ORDER BY RDB$FIELD_POSITION "));
            QCamposView.paramByName(QStringLiteral("TABELA")).setValue(v);
            QCamposView.open();
            QStringList campos;
            // System tables pad names with blanks, so each is trimmed before quoting; otherwise
            // the blanks would become part of a quoted name.
            for (; !QCamposView.eof(); QCamposView.next())
                campos << ib::quoteIdentifier(QCamposView.asString(0).trimmed());
            QCamposView.close();
            QCamposView.setSql(
                QStringLiteral("SELECT RDB$VIEW_SOURCE \n"
                               " FROM RDB$RELATIONS \n"
                               "  WHERE RDB$RELATION_NAME = :TABELA "));
            QCamposView.paramByName(QStringLiteral("TABELA")).setValue(v);
            QCamposView.open();
            // A missing row or a NULL source gives an empty text, and the script then has its
            // heading but no SELECT.
            const QString fonte =
                QCamposView.eof() || QCamposView.isNull(0) ? QString() : QCamposView.asString(0);
            // For a view V with columns A and B, quoting aside, the lines are "CREATE VIEW V (A,
            // B)", "AS " and the stored source followed by " @".
            r.script = QStringList{QStringLiteral("CREATE VIEW ") + ib::quoteIdentifier(v) +
                                       QStringLiteral(" (") + campos.join(QStringLiteral(", ")) +
                                       QLatin1Char(')'),
                                   QStringLiteral("AS "), fonte + QStringLiteral(" @")}
                           .join(QLatin1Char('\n'));
            QCamposView.close();
            QCamposView.setSql(
                QStringLiteral("SELECT RDB$RELATION_NAME, RDB$VIEW_CONTEXT \n"
                               " FROM RDB$VIEW_RELATIONS   \n"
                               "  WHERE RDB$VIEW_NAME = :TABELA \n"
                               "ORDER BY RDB$VIEW_CONTEXT "));
            // The name is matched against RDB$VIEW_NAME, so the rows are the relations this view
            // reads, not those that depend on it. A table used twice in the view has two contexts
            // and is listed twice.
            QCamposView.paramByName(QStringLiteral("TABELA")).setValue(v);
            QCamposView.open();
            for (; !QCamposView.eof(); QCamposView.next()) r.dependentes << QCamposView.asString(0);
            QCamposView.close();
        },
        CancelamentoDoBanco(*QCamposView.database()), 300);
    return r;
}

void TFVView::PageControl1Change() {
    // Index 1 is "Dados", by the order of the addTab calls in the constructor; moving a page means
    // changing this number.
    if (PageControl1->currentIndex() != 1) return;
    // Later visits to the tab keep the rows already read, as the table stays open.
    if (!TIBView.active()) {
        // The rows are read on the worker; the model's cells wait for it.
        DSTIBView->recarregar([this] {
            ExecutarTrabalho([this] { TIBView.open(); }, CancelamentoDoBanco(*TIBView.database()),
                             300);
        });
    }
}

void TFVView::closeEvent(QCloseEvent* evento) {
    try {
        RemoverJanela(this);
    } catch (...) {
    }
    evento->accept();
}
