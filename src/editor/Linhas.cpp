/*
 * Turns displayed line numbers into document positions and back, with each text block holding its
 * own count of displayed lines. Edits reach a ContadorLinhas through contentsChange and widen one
 * pending range; nothing is recounted until a query calls atualizar. That pass covers the blocks
 * in the range, or the whole text once the width, font or wrapping has changed. In a plain-text
 * editor it may estimate a block from its characters, and such a block gets its real layout when a
 * query needs to look inside it.
 */
#include "editor/Linhas.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>
#include <climits>

#include "editor/Texto.h"

namespace editor {

// Keeps one range, so two distant edits also cover what lies between them. With 10 to 20 pending,
// a change at 5 that removes 3 and adds 1 moves the end to 18 and the start to 5. The end must be
// shifted before it is compared, because the new change is given in positions of the text after
// it.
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

// A start above the end is what marks the range as empty.
void FaixaAlterada::limpar() {
    tudo_ = false;
    de_ = 1;
    ate_ = 0;
}

// With 4 characters a line, "abcd  ef" gives 2: both blanks hang on the full first line and "e"
// opens the second. An empty text still takes one line.
int linhasEstimadas(QStringView texto, int porLinha) {
    if (porLinha <= 0) return 1;
    int linhas = 1, coluna = 0;
    for (QChar c : texto) {
        if (c.unicode() == ' ') {
            if (coluna < porLinha) ++coluna;
            continue;
        }
        // The new line is opened by the character that needs it, so a text that exactly fills a
        // line does not count an extra one.
        if (coluna == porLinha) {
            ++linhas;
            coluna = 0;
        }
        ++coluna;
    }
    return linhas;
}

bool estimavel(QStringView texto) {
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        // Printable ASCII and Latin-1 letters; no tab, no no-break space, no
        // soft hyphen, no line separator.
        if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD || u > 0xFF) return false;
    }
    return true;
}

// The counter is a child of the document and dies with it. The editor is compared too, since two
// editors may show one document at different widths. The class has no Q_OBJECT, hence
// dynamic_cast.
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

// Works from fonte_, which must be set before the call. A result of 0 means that lines do not
// wrap, -1 that estimates are off.
int ContadorLinhas::porLinha() const {
    auto* plano = qobject_cast<QPlainTextDocumentLayout*>(doc_->documentLayout());
    if (!plano || !QFontInfo(fonte_).fixedPitch()) return -1;
    auto* edicao = qobject_cast<QPlainTextEdit*>(editor_.data());
    if (!edicao) return -1;
    const QTextOption opcao = doc_->defaultTextOption();
    if (opcao.wrapMode() == QTextOption::NoWrap || opcao.wrapMode() == QTextOption::ManualWrap ||
        edicao->lineWrapMode() == QPlainTextEdit::NoWrap)
        return 0;
    if (opcao.wrapMode() != QTextOption::WrapAnywhere) return -1;
    // The editor wraps at its viewport's width; one line laid out as it lays
    // its blocks out says how many characters fit.
    const qreal disponivel = edicao->viewport()->width() - 2 * doc_->documentMargin();
    const qreal x = QFontMetricsF(fonte_).horizontalAdvance(QLatin1Char('x'));
    if (disponivel <= 0 || x <= 0) return -1;
    // The 8 extra characters make the sample longer than the line, so that the layout and not the
    // sample's end decides the break.
    QTextLayout amostra(QString(int(disponivel / x) + 8, QLatin1Char('x')), fonte_);
    amostra.setTextOption(opcao);
    amostra.beginLayout();
    QTextLine linha = amostra.createLine();
    linha.setLineWidth(disponivel);
    amostra.endLayout();
    return std::max(1, linha.textLength());
}

void ContadorLinhas::disporSeEstimado(const QTextBlock& b) {
    // A block counted from its characters is laid out once a line of it is asked for.
    if (b.layout() && b.layout()->lineCount() == 0 && b.lineCount() > 1)
        if (auto* plano = qobject_cast<QPlainTextDocumentLayout*>(doc_->documentLayout()))
            plano->blockBoundingRect(b);
}

void ContadorLinhas::atualizar() {
    if (!editor_) return;
    const int largura = larguraDoTexto(editor_);
    auto* edicao = qobject_cast<QPlainTextEdit*>(editor_.data());
    // Packs both settings into one number to compare: the wrap mode doubled, plus 1 when the
    // editor itself does not wrap.
    const int modo = int(doc_->defaultTextOption().wrapMode()) * 2 +
                     (edicao && edicao->lineWrapMode() == QPlainTextEdit::NoWrap);
    // These three decide where lines break, so a change in one of them makes every count doubtful,
    // not just those of edited blocks.
    if (largura != largura_ || doc_->defaultFont() != fonte_ || modo != modo_) {
        largura_ = largura;
        modo_ = modo;
        fonte_ = doc_->defaultFont();
        porLinha_ = porLinha();
        faixa_.tudo();
    }
    if (faixa_.vazia()) return;
    auto* plano = qobject_cast<QPlainTextDocumentLayout*>(doc_->documentLayout());
    // The rich-text layout works lazily; the counts need every block laid out.
    if (!plano) doc_->documentLayout()->documentSize();
    QTextBlock b = faixa_.inteira() ? doc_->begin() : doc_->findBlock(faixa_.de());
    // An invalid end block equals no block of the walk, which then runs to the end of the text.
    const QTextBlock fim = faixa_.inteira() ? QTextBlock() : doc_->findBlock(faixa_.ate());
    bool estimados = false;
    for (; b.isValid(); b = b.next()) {
        if (plano) {
            if (b.layout()->lineCount() > 0) {
                // Laid out by the editor: counted already.
            } else if (const QString t = b.text(); porLinha_ >= 0 && estimavel(t)) {
                const int n = linhasEstimadas(t, porLinha_);
                if (b.lineCount() != n) {
                    b.setLineCount(n);
                    estimados = true;
                }
            } else {
                plano->blockBoundingRect(b);  // lays the block out and sets its count
            }
        } else {
            const int n = std::max(1, b.layout()->lineCount());
            if (b.lineCount() != n) b.setLineCount(n);
        }
        if (b == fim) break;
    }
    // Emptied before the signal below, so a handler that asks for a line finds nothing pending and
    // does not start the pass again.
    faixa_.limpar();
    // The editor's scroll bar counts displayed lines too, and keeps its top
    // line's number from before: it takes the new counts as a layout's own.
    if (estimados) emit plano->documentSizeChanged(plano->documentSize());
}

int ContadorLinhas::total() {
    atualizar();
    return doc_->isEmpty() ? 0 : doc_->lineCount();
}

int ContadorLinhas::linhaDaPosicao(int posicao) {
    atualizar();
    const QTextBlock b = doc_->findBlock(posicao);
    if (!b.isValid()) return 0;
    // Inside an estimated block the line can be told only from a real layout. A block counted as
    // one line needs none: the offset stays 0.
    disporSeEstimado(b);
    const QTextLayout* l = b.layout();
    int dentro = 0;
    if (l && l->lineCount() > 0) {
        const QTextLine linha = l->lineForTextPosition(posicao - b.position());
        dentro = linha.isValid() ? linha.lineNumber() : l->lineCount() - 1;
    }
    return b.firstLineNumber() + dentro;
}

bool ContadorLinhas::linha(int linha, LinhaExibida* saida) {
    // The call to total also refreshes the counts, which the lookup by line number depends on.
    if (linha < 0 || linha >= total()) return false;
    const QTextBlock b = doc_->findBlockByLineNumber(linha);
    if (!b.isValid()) return false;
    disporSeEstimado(b);
    const QTextLayout* l = b.layout();
    const int dentro = linha - b.firstLineNumber();
    // Without a layout, or when the layout made fewer lines than estimated, the whole block is
    // given as one line. The length of a block includes its separator, hence the 1 taken off.
    if (!l || l->lineCount() == 0 || dentro >= l->lineCount()) {
        *saida = {b.position(), b.length() - 1, true};
        return true;
    }
    const QTextLine tl = l->lineAt(dentro);
    // The cap keeps the block's separator out of its last line.
    const int tamanho = std::min(tl.textLength(), b.length() - 1 - tl.textStart());
    *saida = {b.position() + tl.textStart(), tamanho, dentro == l->lineCount() - 1};
    return true;
}

}  // namespace editor
