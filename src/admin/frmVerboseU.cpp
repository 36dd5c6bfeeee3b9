/*
 * Shows a service's output as plain text in a separate window, appending one paragraph per line
 * received. The count of lines added, not the text, tells an empty window from one whose first
 * line is blank, and both adding and reading back depend on it.
 */
#include "admin/frmVerboseU.h"

#include <QLabel>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmVerbose::TfrmVerbose(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmVerbose"));
    // Closing destroys the window, so a pointer kept across event processing must be a guarded one
    // such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Retorno de Informações"));
    resize(616, 423);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    edOutput = new QTextEdit(this);
    edOutput->setObjectName(QStringLiteral("edOutput"));
    edOutput->setReadOnly(true);
    edOutput->setAcceptRichText(false);
    // Both scroll bars: long lines are not wrapped.
    edOutput->setLineWrapMode(QTextEdit::NoWrap);
    edOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    raiz->addWidget(edOutput);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    for (QLabel*& p : Paineis) {
        p = new QLabel(StatusBar1);
        p->setMinimumWidth(100);
        StatusBar1->addWidget(p);
    }
    raiz->addWidget(StatusBar1);
}

void TfrmVerbose::adicionar(const QString& linha) {
    // As plain text, one paragraph per line: the server's text is not markup.
    QTextCursor c(edOutput->document());
    c.movePosition(QTextCursor::End);
    // A new document already holds one empty block, which the first line fills; a break there
    // would leave a blank line on top.
    if (quantas_ > 0) c.insertBlock();
    c.insertText(linha);
    ++quantas_;
    edOutput->moveCursor(QTextCursor::End);
    edOutput->ensureCursorVisible();
}

QStringList TfrmVerbose::linhas() const {
    // Splitting empty text would give a list with one empty string instead of an empty list.
    if (quantas_ == 0) return {};
    return edOutput->toPlainText().split(QLatin1Char('\n'));
}
