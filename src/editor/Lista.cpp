/*
 * Shows a pick list over an editor and puts the chosen word in at its caret. The frame and the
 * tree are both children of the editor, and the frame filters the tree's keys: Enter or a click
 * leads to escolher, Escape to fechar. Both end in fechar, which acts once, hides the two widgets
 * and emits fechada without deleting anything.
 */
#include "editor/Lista.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <algorithm>

#include "editor/Texto.h"

// The kind letter goes at the end, so it takes part in the order: a table "AS" is held as "AST"
// and comes after the reserved word "ASC", held as "ASCC".
QStringList EntradasDaLista(const QStringList& reservadas, const QStringList& tabelas) {
    QStringList entradas;
    entradas.reserve(reservadas.size() + tabelas.size());
    for (const QString& r : reservadas) entradas << r.trimmed() + QLatin1Char('C');
    for (const QString& t : tabelas) entradas << t.trimmed() + QLatin1Char('T');
    std::stable_sort(entradas.begin(), entradas.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return entradas;
}

TLista::TLista(QWidget* editor, const QList<QIcon>& imagens)
    : QFrame(editor), editor(editor), imagens_(imagens) {
    setObjectName(QStringLiteral("Lista"));
    setFrameShape(QFrame::Panel);
    setGeometry(10, 10, 250, 350);
    arvore = new QTreeWidget(editor);
    arvore->setObjectName(QStringLiteral("ListaComandos"));
    arvore->setGeometry(10, 10, 248, 350);
    arvore->setHeaderHidden(true);
    arvore->setRootIsDecorated(false);
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPointSize(8);
    arvore->setFont(fonte);
    // The editor may delete the tree before this frame; this pointer then turns null, while arvore
    // would dangle.
    arvoreViva_ = arvore;
    arvore->installEventFilter(this);
    connect(arvore, &QTreeWidget::itemClicked, this, [this] { escolher(); });
    show();
    arvore->show();
    raise();
    // Raised after the frame, or the frame would cover the tree.
    arvore->raise();
}

TLista::~TLista() {
    if (!arvoreViva_) return;
    // Keeps events sent during the tree's destruction away from a filter that is itself being
    // destroyed.
    arvore->removeEventFilter(this);
    delete arvore;
}

// Adds to what the tree holds, so a second call lists the words again.
void TLista::preencher(const QStringList& reservadas, const QStringList& tabelas) {
    QList<QTreeWidgetItem*> itens;
    for (const QString& e : EntradasDaLista(reservadas, tabelas)) {
        // The letter is cut from the shown text, which is what escolher inserts.
        auto* item = new QTreeWidgetItem(QStringList{e.chopped(1)});
        const int imagem = e.endsWith(QLatin1Char('C')) ? 0 : 1;
        if (imagem < imagens_.size()) item->setIcon(0, imagens_[imagem]);
        itens << item;
    }
    arvore->addTopLevelItems(itens);
    arvore->setFocus();
}

void TLista::escolher() {
    if (fechada_) return;
    const QList<QTreeWidgetItem*> selecionados = arvore->selectedItems();
    if (editor && !selecionados.isEmpty()) {
        QTextCursor c = editor::cursor(editor);
        c.insertText(selecionados.first()->text(0));
        // The cursor is a copy; the editor's caret follows once it is set back.
        editor::definirCursor(editor, c);
    }
    fechar();
}

void TLista::fechar() {
    if (fechada_) return;
    // Set before the focus moves and the signal goes out, so a call back into this object returns
    // at once.
    fechada_ = true;
    if (editor) editor->setFocus();
    arvore->hide();
    hide();
    emit fechada();
}

bool TLista::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == static_cast<QObject*>(arvoreViva_) && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            escolher();
            // Returning true keeps the key from the tree as well.
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            fechar();
            return true;
        }
    }
    return QFrame::eventFilter(alvo, evento);
}
