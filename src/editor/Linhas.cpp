#include "editor/Linhas.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <climits>

#include "editor/Texto.h"

namespace editor {

void FaixaAlterada::registrar(int posicao, int removidos, int adicionados) {
    if (tudo_) return;
    if (de_ > ate_) {
        de_ = posicao;
        ate_ = posicao + adicionados;
        return;
    }
    // What lay after the change moves with it.
    if (ate_ >= posicao) ate_ = std::max(ate_ - removidos, posicao) + adicionados;
    de_ = std::min(de_, posicao);
    ate_ = std::max(ate_, posicao + adicionados);
}

void FaixaAlterada::limpar() {
    tudo_ = false;
    de_ = 1;
    ate_ = 0;
}

ContadorLinhas* ContadorLinhas::de(QWidget* editor) {
    QTextDocument* doc = documento(editor);
    if (!doc) return nullptr;
    for (QObject* o : doc->children())
        if (auto* c = dynamic_cast<ContadorLinhas*>(o); c && c->editor_ == editor) return c;
    return new ContadorLinhas(editor);
}

ContadorLinhas::ContadorLinhas(QWidget* editor)
    : QObject(documento(editor)), editor_(editor), doc_(documento(editor)) {
    connect(doc_, &QTextDocument::contentsChange, this,
            [this](int p, int r, int a) { faixa_.registrar(p, r, a); });
}

void ContadorLinhas::atualizar() {
    if (!editor_) return;
    const int largura = larguraDoTexto(editor_);
    if (largura != largura_ || doc_->defaultFont() != fonte_) {
        largura_ = largura;
        fonte_ = doc_->defaultFont();
        faixa_.tudo();
    }
    if (faixa_.vazia()) return;
    auto* plano = qobject_cast<QPlainTextDocumentLayout*>(doc_->documentLayout());
    // The rich-text layout works lazily; the counts need every block laid out.
    if (!plano) doc_->documentLayout()->documentSize();
    QTextBlock b = faixa_.inteira() ? doc_->begin() : doc_->findBlock(faixa_.de());
    const QTextBlock fim = faixa_.inteira() ? QTextBlock() : doc_->findBlock(faixa_.ate());
    for (; b.isValid(); b = b.next()) {
        if (plano) {
            plano->blockBoundingRect(b);  // lays the block out and sets its count
        } else {
            const int n = std::max(1, b.layout()->lineCount());
            if (b.lineCount() != n) b.setLineCount(n);
        }
        if (b == fim) break;
    }
    faixa_.limpar();
}

int ContadorLinhas::total() {
    atualizar();
    return doc_->isEmpty() ? 0 : doc_->lineCount();
}

int ContadorLinhas::linhaDaPosicao(int posicao) {
    atualizar();
    const QTextBlock b = doc_->findBlock(posicao);
    if (!b.isValid()) return 0;
    const QTextLayout* l = b.layout();
    int dentro = 0;
    if (l && l->lineCount() > 0) {
        const QTextLine linha = l->lineForTextPosition(posicao - b.position());
        dentro = linha.isValid() ? linha.lineNumber() : l->lineCount() - 1;
    }
    return b.firstLineNumber() + dentro;
}

bool ContadorLinhas::linha(int linha, LinhaExibida* saida) {
    if (linha < 0 || linha >= total()) return false;
    const QTextBlock b = doc_->findBlockByLineNumber(linha);
    if (!b.isValid()) return false;
    const QTextLayout* l = b.layout();
    const int dentro = linha - b.firstLineNumber();
    if (!l || l->lineCount() == 0 || dentro >= l->lineCount()) {
        *saida = {b.position(), b.length() - 1, true};
        return true;
    }
    const QTextLine tl = l->lineAt(dentro);
    const int tamanho = std::min(tl.textLength(), b.length() - 1 - tl.textStart());
    *saida = {b.position() + tl.textStart(), tamanho, dentro == l->lineCount() - 1};
    return true;
}

}  // namespace editor
