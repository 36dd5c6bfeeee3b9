/*
 * Presents a view in three pages: a CREATE VIEW script rebuilt from the system tables, the view's
 * rows, and the relations it reads. Showing or activating the window runs FormActivate, which
 * fills the script and the relations together and afterwards only refreshes the script's colours.
 * The rows wait until their page is chosen. Both queries share the main window's connection and
 * transaction, and the opener must name the view in TIBView before the window shows.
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
#include <QVBoxLayout>

#include "catalogue/ComandosObjetos.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/Objetos.h"
#include "ib/Identifier.h"
#include "platform/Aplicacao.h"
#include "platform/CursorDeEspera.h"
#include "workspace/Principal.h"

// Gives another editor the font and the two text colours of the main window's SQL editor. Without
// a main window the target keeps its own look.
void CoresDoEditor(QWidget* alvo) {
    const TFPrincipal* principal = FPrincipal();
    if (!principal) return;
    alvo->setFont(principal->RSQL->font());
    // The target's own palette is the starting point, so roles other than Base and Text stay as
    // they were.
    QPalette p = alvo->palette();
    p.setColor(QPalette::Base, principal->RSQL->palette().color(QPalette::Base));
    p.setColor(QPalette::Text, principal->RSQL->palette().color(QPalette::Text));
    alvo->setPalette(p);
}

// The initialisers dereference FPrincipal() unchecked, so the main window must exist before this
// one is made.
TFVView::TFVView(QWidget* parent)
    : QWidget(parent, Qt::Window),
      TIBView(&FPrincipal()->IBBanco, &FPrincipal()->IBTransacao),
      QCamposView(&FPrincipal()->IBBanco, &FPrincipal()->IBTransacao) {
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
    // The first addTab already emits currentChanged; connecting after the pages are in place keeps
    // PageControl1Change out of the construction.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { platform::protegido([this] { PageControl1Change(); }); });
}

void TFVView::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    FormActivate();
}

void TFVView::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // ActivationChange also arrives when the window loses the focus, hence the isActiveWindow
    // test.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFVView::FormActivate() {
    const QString v = TIBView.tableName.trimmed();
    {
        platform::CursorDeEspera cursor(Qt::BusyCursor);
        // One query object serves the three reads below, closed before each new statement. The
        // flag is set after the last of them, so a fill cut short by an exception is not taken for
        // a finished one.
        if (!construida_) {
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
            for (; !QCamposView.eof(); QCamposView.next())
                campos << ib::quoteIdentifier(QCamposView.asString(0).trimmed());
            QCamposView.close();
            QCamposView.setSql(
                QStringLiteral("SELECT RDB$VIEW_SOURCE \n"
                               " FROM RDB$RELATIONS \n"
                               "  WHERE RDB$RELATION_NAME = :TABELA "));
            QCamposView.paramByName(QStringLiteral("TABELA")).setValue(v);
            QCamposView.open();
            // The source stays empty when the view has no row in RDB$RELATIONS or its source is
            // null; the script then still has its heading and the closing @.
            const QString fonte =
                QCamposView.eof() || QCamposView.isNull(0) ? QString() : QCamposView.asString(0);
            RView->clear();
            // For a view V with columns A and B and the source "SELECT X, Y FROM T", quoting
            // aside, the lines are "CREATE VIEW V (A, B)", "AS " and "SELECT X, Y FROM T @".
            RView->setPlainText(QStringList{
                QStringLiteral("CREATE VIEW ") + ib::quoteIdentifier(v) + QStringLiteral(" (") +
                    campos.join(QStringLiteral(", ")) + QLatin1Char(')'),
                QStringLiteral("AS "), fonte + QStringLiteral(" @")}
                                    .join(QLatin1Char('\n')));
            QCamposView.close();
            QCamposView.setSql(
                QStringLiteral("SELECT RDB$RELATION_NAME, RDB$VIEW_CONTEXT \n"
                               " FROM RDB$VIEW_RELATIONS   \n"
                               "  WHERE RDB$VIEW_NAME = :TABELA \n"
                               "ORDER BY RDB$VIEW_CONTEXT "));
            QCamposView.paramByName(QStringLiteral("TABELA")).setValue(v);
            QCamposView.open();
            LKDependentes->clear();
            // One entry per context, in context order: a relation the view joins to itself is
            // listed twice.
            for (; !QCamposView.eof(); QCamposView.next())
                LKDependentes->addItem(QCamposView.asString(0));
            QCamposView.close();
            construida_ = true;
        }
    }
    // Outside the block that runs once, so a font or colour changed in the main editor reaches
    // this window at its next activation.
    CoresDoEditor(RView);
}

void TFVView::PageControl1Change() {
    if (PageControl1->currentIndex() != 1) return;
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    // A table already open is left alone: coming back to the page does not read the rows again.
    // The open runs inside recarregar, so the model takes part in the change.
    if (!TIBView.active()) {
        DSTIBView->recarregar([this] { TIBView.open(); });
    }
}

void TFVView::closeEvent(QCloseEvent* evento) {
    try {
        RemoverJanela(this);
    } catch (...) {
    }
    evento->accept();
}
