/*
 * Shows a stored procedure's input parameters, return values and source in a read-only window. The
 * constructor only builds the widgets; FormActivate fills them, called on showing and again
 * whenever the window becomes active. The procedure's name is taken from the window title, so
 * whoever opens the window must set the title before showing it.
 */
#include "catalogue/VProcedure.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "catalogue/ComandosObjetos.h"
#include "catalogue/Objetos.h"
#include "workspace/Principal.h"

TFVProcedure::TFVProcedure(QWidget* parent)
    : QWidget(parent, Qt::Window), Qry(&FPrincipal()->IBBanco, &FPrincipal()->IBTransacao) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NomeUnicoDeJanela(QStringLiteral("FVProcedure")));
    setWindowTitle(QStringLiteral("Procedure"));
    setFixedSize(688, 453);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->addWidget(new QLabel(QStringLiteral("Parametros"), this));
    const auto edicao = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFixedWidth(679);
        return e;
    };
    EDParametro = edicao("EDParametro");
    raiz->addWidget(EDParametro);
    raiz->addWidget(new QLabel(QStringLiteral("Retornos"), this));
    EDRetorno = edicao("EDRetorno");
    raiz->addWidget(EDRetorno);
    MProc = new QPlainTextEdit(this);
    MProc->setObjectName(QStringLiteral("MProc"));
    MProc->setReadOnly(true);
    MProc->setLineWrapMode(QPlainTextEdit::NoWrap);
    MProc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MProc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MProc->setFixedHeight(365);
    raiz->addWidget(MProc);
}

void TFVProcedure::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    FormActivate();
}

void TFVProcedure::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFVProcedure::FormActivate() {
    TFPrincipal* principal = FPrincipal();
    TObjetos obj(&principal->IBBanco, &principal->IBTransacao);
    const QString titulo = windowTitle();
    // Takes what follows the first hyphen: "Procedure - CALC" gives CALC. Without a hyphen indexOf
    // returns -1, so the text starts at 0 and the whole title is used.
    const QString p = CompletarNome31(titulo.mid(titulo.indexOf(QLatin1Char('-')) + 1).trimmed());
    obj.ListaProcedures(Qry, p);
    const int corpo = Qry.fieldIndexOrThrow(QStringLiteral("CORPO_PROCEDURE"));
    MProc->setPlainText(Qry.eof() || Qry.isNull(corpo) ? QString() : Qry.asString(corpo));
    // Reads the rows of whatever query Qry holds, so it must run right after each parameter query.
    // A and B build up "A, B, ", trimming leaves "A, B," and the chop removes the last comma; with
    // no rows the text stays empty.
    const auto nomes = [this] {
        QString texto;
        const int c = Qry.fieldIndexOrThrow(QStringLiteral("NOME_PARAMETRO"));
        for (; !Qry.eof(); Qry.next()) texto += Qry.asString(c).trimmed() + QStringLiteral(", ");
        texto = texto.trimmed();
        texto.chop(1);
        return texto;
    };
    obj.ParametrosEntrada(Qry, p);
    EDParametro->setText(nomes());
    obj.ParametrosSaida(Qry, p);
    EDRetorno->setText(nomes());
    Qry.close();
    CoresDoEditor(MProc);
}

// A failure to unregister the window is swallowed, so that it cannot keep the window from closing.
void TFVProcedure::closeEvent(QCloseEvent* evento) {
    try {
        RemoverJanela(this);
    } catch (...) {
    }
    evento->accept();
}
